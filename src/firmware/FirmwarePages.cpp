/*
 * Builds one board page per board from its entry of the catalogue table and one writer that works
 * on all of them.
 */
#include "FirmwarePages.h"

namespace kfm {

FirmwarePages::FirmwarePages(Dialogs& dialogs, const SetupData& setup, ParmStrings& parmStrings, QString catalogueRoot,
                             BoardPageHooks pageHooks, StickWriterHooks writerHooks, const tApplicationFiles& table)
    : m_catalogueRoot(std::move(catalogueRoot))
{
    std::array<BoardPage*, SystemCount> pages{};
    for (int b = 0; b < SystemCount; ++b) {
        m_pages[b] = std::make_unique<BoardPage>(tSystem(b), table[b], dialogs, pageHooks);
        pages[b] = m_pages[b].get();
    }
    // m_writer gets plain pointers; it is declared after m_pages, so it is destroyed first and
    // never outlives them.
    m_writer = std::make_unique<StickWriter>(pages, setup, parmStrings, dialogs, std::move(writerHooks));
}

} // namespace kfm
