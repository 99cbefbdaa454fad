#pragma once

#include "ParmStrings.h"
#include "SetupData.h"
#include "shell/Dialogs.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kfm {

class RecentFiles;
class tInfo;

// The setup-file commands of the quick-access bar and the "ReOpen" submenu. The main window
// dispatches "File Open" on the System Settings page to BrowseSetupFile.
class SetupFileCommands final : public QObject
{
    Q_OBJECT

public:
    // What the main window does around the commands; any hook may be left empty.
    struct Hooks
    {
        std::function<void()> takeFirstStick;                    // first step of an open: choose a stick, read its FS
        std::function<void()> redisplayLinks;                    // the IO link window, when shown
        std::function<void()> dataRead;                          // refresh both grids after a file was read
        std::function<void()> clearCurrentBlockChecks;           // the IO names editor's part of a new file
        std::function<void(const QString&)> firmwareEntryChosen; // a recent entry that is no setup file
    };

    enum class SaveResult { Written, Cancelled, Failed };
    struct SaveOutcome
    {
        SaveResult result = SaveResult::Cancelled;
        QString fileName; // the file written, or the one that could not be
    };

    SetupFileCommands(SetupData& data, ParmStrings& strings, tInfo& info, Dialogs& dialogs, RecentFiles& recent,
                      QString documentsFolder, QString workingFolder, Hooks hooks = {}, QObject* parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Open a setup file: the System Settings branch of `BrowseFileGBClick`. True when a file was read.
    bool BrowseSetupFile();
    // Opens a file named without the dialog (on the command line, dropped on the window) as File Open
    // opens the one chosen there. True when it was read.
    bool OpenGivenFile(const QString& fileName);
    // Without a current file: a save-as whose file becomes the current one.
    SaveOutcome SaveFileGBClick();
    SaveOutcome FileSaveAsMNUClick();
    void NewCraneFile1Click();
    // Re-open an entry of the recent list. True when a setup file was read.
    bool adpMRUFilesClick(const QString& fileName);

    // Starting folder of the open and save-as dialogs.
    QString startingFolder() const;
    static bool isSetupFileName(const QString& fileName);

    QString CurrentSetupFile;
    QString ListPathFileName; // with trailing separator

signals:
    // New text of the ribbon tool bar's caption.
    void captionChanged(const QString& caption);
    // The path last chosen in the shared open dialog `DirectoryBrowse` (empty after a cancel).
    void openDialogPathChanged(const QString& path);
    // CurrentSetupFile changed (the window's title names it).
    void currentFileChanged(const QString& fileName);
    // The setup is now what a file holds (read or written), or a fresh start: nothing unsaved.
    void setupStored();

private:
    FileDialogSetup setupDialog() const;
    // Reads into the setup data; a file that does not read is reported and changes nothing.
    bool readFile(const QString& fileName);
    bool open(const QString& fileName);
    void showReadData();
    void selectFile(const QString& fileName);
    SaveOutcome write(const QString& fileName);
    void setCurrentFile(const QString& fileName);
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    SetupData& m_data;
    ParmStrings& m_strings;
    tInfo& m_info;
    Dialogs& m_dialogs;
    RecentFiles& m_recent;
    QString m_documentsFolder;
    QString m_workingFolder;
    Hooks m_hooks;
};

} // namespace kfm
