#pragma once

#include "IOLinkGridModel.h"

#include <functional>

namespace kfm {

// The commands of the link window's buttons and pop-up menu. They act on the row of the grid's
// current cell, change `LinkData` and rebuild the grid.
class IOLinkCommands final
{
public:
    // A whole number drawn uniformly from low to high, both included.
    using RandomInt = std::function<int(int low, int high)>;

    // `developerWorkstation`: "Write Random Demo Data" exists only there. Without `random` a
    // generator seeded from the system is used.
    IOLinkCommands(IOLinkGridModel& model, SetupData& data, Dialogs& dialogs, bool developerWorkstation,
                   RandomInt random = {});

    bool randomDemoDataAvailable() const { return m_developerWorkstation; }

    void DisplayRefreshGBClick();
    void DeleteCurrentInput1Click(int row);
    void DeleteCurrentOutput1Click(int row);
    // Delete on an output's cell: the whole link of the row's output, after a question that names it.
    void deleteLinkOfOutput(int row);
    // The question of "Delete Current Input" for `input` at `position` in its group, naming it as the
    // IO names grid does.
    QString deleteInputQuestion(int input, int position) const;
    void InitiliseData();

private:
    // Asks `question` (default No) and unassigns the output on Yes.
    void unassignAfter(int output, const QString& question);

    IOLinkGridModel& m_model;
    SetupData& m_data;
    Dialogs& m_dialogs;
    bool m_developerWorkstation;
    RandomInt m_random;
};

} // namespace kfm
