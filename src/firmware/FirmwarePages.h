#pragma once

#include "BoardPage.h"
#include "StickWriter.h"

#include <array>
#include <memory>

namespace kfm {

// The firmware side of the main window: the four board pages and the write command, under the
// handler names the window forwards to. The catalogue table comes in, so tests can use their own.
class FirmwarePages final
{
public:
    FirmwarePages(Dialogs& dialogs, const SetupData& setup, ParmStrings& parmStrings, QString catalogueRoot,
                  BoardPageHooks pageHooks, StickWriterHooks writerHooks = {},
                  const tApplicationFiles& table = ApplicationFiles);

    BoardPage& page(tSystem board) { return *m_pages[board]; }
    const QString& CatalogueRoot() const { return m_catalogueRoot; }

    // Board-page activation: list the catalogue folder, lay the grid out, highlight off.
    void activatePage(tSystem board) { m_pages[board]->activate(m_catalogueRoot); }
    // "File Open" on a board page: that board's own firmware.
    void BrowseFilesonPC(tSystem board) { m_pages[board]->BrowseFilesonPC(); }
    QStringList SetupPCBVersion_Kelvor140() { return m_pages[stKelvor140]->SetupPCBVersion(); }
    QStringList SetupPCBVersion_Kelvor180() { return m_pages[stKelvor180]->SetupPCBVersion(); }

    void USBWriteGBClick(ActivePage page, const StickTarget& stick) { m_writer->USBWriteGBClick(page, stick); }
    void USBWriteToStick(ActivePage page, const StickTarget& stick) { m_writer->USBWriteToStick(page, stick); }
    void USBWriteToStickParms(const StickTarget& stick) { m_writer->USBWriteToStickParms(stick); }

private:
    QString m_catalogueRoot;
    std::array<std::unique_ptr<BoardPage>, SystemCount> m_pages;
    std::unique_ptr<StickWriter> m_writer;
};

} // namespace kfm
