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
    void InitiliseData();

private:
    IOLinkGridModel& m_model;
    SetupData& m_data;
    Dialogs& m_dialogs;
    bool m_developerWorkstation;
    RandomInt m_random;
};

} // namespace kfm
