#pragma once

#include "BoardTables.h"
#include "FilesOnPCModel.h"

#include <QStringList>

#include <cstdint>
#include <functional>

namespace kfm {

class Dialogs;

// What a board page needs from the main window.
struct BoardPageHooks
{
    std::function<void(const QString&)> setCaption; // the ribbon's caption line
    std::function<void(const QString&)> addRecent;  // the recent-files list
    std::function<QString()> documentsFolder;       // empty when the system has none
    std::function<QString()> workingFolder;
};

// One board option page (frame TParameterFrame): its catalogue listing, the grid, the details
// display and the firmware chosen on it. Each page keeps its own selection, so a firmware chosen for
// one board is never written under another board's name.
class BoardPage final
{
public:
    BoardPage(tSystem board, const QList<tApplicationFile>& entries, Dialogs& dialogs, BoardPageHooks hooks);

    tSystem board() const { return m_board; }
    const QList<tApplicationFile>& entries() const { return m_entries; }
    FilesOnPCModel& model() { return m_model; }

    // Page activation: list the board's catalogue folder, highlight off.
    void activate(const QString& catalogueRoot);

    void SetupFilesonPCSG() { m_model.SetupFilesonPCSG(); }
    void ListApplications(tLocation location, std::uint8_t pcbVersion);
    void ApplicationFilesonPC(std::uint8_t pcbVersion);
    void FrameFilesonPCSGClickCell(int row, int column);
    void DisplayFileInfo(int row);
    // "File Open" on this page: lists firmware from a folder the user picks.
    void BrowseFilesonPC();
    // Lists the folder of a firmware file chosen elsewhere (the recent list) as a browse does,
    // without adding it to the recent list again.
    void showBrowsedFile(const QString& chosen);
    // Fills the (hidden) PCB version choice; answers its items.
    QStringList SetupPCBVersion();

    bool hasDetails() const { return m_board != stKelvor180; }
    const QStringList& fileInfoLines() const { return m_fileInfoLines; }
    QString fileInfoText() const;

    QString ListPathFileName;
    QString SourceFile;
    QString BrowsedFile; // the firmware last chosen by browsing on this page; empty after a cancel
    std::uint8_t FilesFoundOnPC = 0;
    QList<std::int32_t> PCFileDate;
    std::uint8_t BrdVer = PCBVersion1;
    int currentRow = -1; // the grid row last clicked

private:
    QString entryPath(int entry) const;
    void chooseFallbackRow(int row);

    tSystem m_board;
    QList<tApplicationFile> m_entries;
    Dialogs& m_dialogs;
    BoardPageHooks m_hooks;
    FilesOnPCModel m_model;
    QStringList m_fileInfoLines;
};

} // namespace kfm
