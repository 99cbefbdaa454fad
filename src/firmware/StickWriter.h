#pragma once

#include "BoardPage.h"
#include "StickWriteJob.h"
#include "setup/ParmStrings.h"
#include "setup/SetupData.h"

#include <array>
#include <functional>
#include <memory>

namespace kfm {

class Dialogs;

enum class ActivePage { SystemSettings, Kelvor140, Kelvor180, KelvorIn, KelvorOut, Other };

// The stick as the write commands see it: how many sticks are listed, and the chosen one's root
// folder (empty: none chosen) and file-system name.
struct StickTarget
{
    int listed = 0;
    QString root;
    QString fsName;
    // An item of the stick list is selected. The chosen root outlives a rebuild of the list, which
    // clears the selection, so the root alone does not say that the user chose the stick on display.
    bool selected = false;
};

struct StickWriterHooks
{
    std::function<void()> disableWriteButton;
    // Shows TConfigSettingForm modally; its "Write" calls the given write.
    std::function<void(std::function<void()> write)> showConfigDialog;
    // Runs a job and then calls `done` on the caller's thread. Straight through when not set.
    std::function<void(std::shared_ptr<StickWriteJob>, std::function<void(const StickWriteResult&)> done)> runJob;
};

// The write command of the main window: firmware of the active board page, or the parameter file on
// the System Settings page. Messages are shown only after the bytes were read back from the stick.
class StickWriter final
{
public:
    StickWriter(std::array<BoardPage*, SystemCount> pages, const SetupData& setup, ParmStrings& parmStrings,
                Dialogs& dialogs, StickWriterHooks hooks = {});

    void USBWriteGBClick(ActivePage page, const StickTarget& stick);
    void USBWriteToStick(ActivePage page, const StickTarget& stick);
    void USBWriteToStickParms(const StickTarget& stick);

    static std::optional<tSystem> boardOf(ActivePage page);

private:
    bool stickChosen(const StickTarget& stick);
    // `source`: the firmware file written, empty for the parameter file.
    void run(std::shared_ptr<StickWriteJob> job, QString success, QString source = {});
    void notSelected();

    std::array<BoardPage*, SystemCount> m_pages;
    const SetupData& m_setup;
    ParmStrings& m_parmStrings;
    Dialogs& m_dialogs;
    StickWriterHooks m_hooks;
};

} // namespace kfm
