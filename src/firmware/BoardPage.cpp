/*
 * Runs one board's page. activate points ListPathFileName at the board's catalogue folder.
 * ApplicationFilesonPC then finds the catalogue entries on disk and fills the grid model: one row
 * per entry below the fixed rows, or a single fallback row when none of the first eight exists.
 * Browsing repoints ListPathFileName at the chosen file's folder and lists again. Row clicks read
 * the FilesFoundOnPC mask and BrowsedFile left by the last listing, set SourceFile, and send the
 * caption through the hooks.
 */
#include "BoardPage.h"

#include "FirmwareTexts.h"
#include "FirmwareVersion.h"
#include "setup/SetupTexts.h"
#include "shell/Dialogs.h"
#include "shell/HandlerAbort.h"

#include <QDir>
#include <QFileInfo>

namespace kfm {

namespace {
const char DocumentsMissing[] = "Could not find My Documents folder location.";
}

// Each entry gets one DOS stamp, starting as NoDosDateTime; only entries found on disk are
// overwritten.
BoardPage::BoardPage(tSystem board, const QList<tApplicationFile>& entries, Dialogs& dialogs, BoardPageHooks hooks)
    : PCFileDate(entries.size(), NoDosDateTime), m_board(board), m_entries(entries), m_dialogs(dialogs),
      m_hooks(std::move(hooks))
{}

void BoardPage::activate(const QString& catalogueRoot)
{
    QString root = catalogueRoot;
    // A non-empty root gets one trailing slash, so "C:/Cat" becomes "C:/Cat/Kelvor140_mf". An
    // empty root leaves the folder name relative.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    ListPathFileName = root + QString::fromLatin1(CatalogueFolders[m_board]);
    SetupFilesonPCSG();
    ApplicationFilesonPC(PCBVersion1);
    m_model.setHighlight(false);
}

QString BoardPage::entryPath(int entry) const
{
    // One separator always goes in, also after a folder that ends with one.
    return ListPathFileName + QLatin1Char('/') + m_entries[entry].FileName;
}

void BoardPage::ListApplications(tLocation location, std::uint8_t pcbVersion)
{
    // Only PCB version 1, and locations other than the web, are scanned. Otherwise FilesFoundOnPC
    // keeps what the caller set.
    if (pcbVersion != PCBVersion1 || location == ltWEB)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString path = entryPath(i);
        if (!QFileInfo(path).isFile())
            continue;
        // Only entries 0 to 7 fit the 8-bit mask; later entries found still get their date. For
        // example, entries 0 and 2 found give mask 0b101 = 5.
        if (i < FoundSetEntries)
            FilesFoundOnPC |= std::uint8_t(1u << i);
        PCFileDate[i] = FileDosDateTime(path);
    }
}

void BoardPage::ApplicationFilesonPC(std::uint8_t pcbVersion)
{
    // Lists only for the selected version BrdVer. Callers pass PCBVersion1, which SetupPCBVersion
    // also selects.
    if (pcbVersion != BrdVer)
        return;
    FilesFoundOnPC = 0;
    ListApplications(ltBoth, pcbVersion);
    const int fixed = FilesOnPCModel::FixedRows;
    // If any of the first eight entries exists, every entry gets a row. Found entries show their
    // description, the version text read at the board's VersionOffset, and the date and time.
    // Entries not found show their file name and the not-found text.
    if (FilesFoundOnPC != 0) {
        for (int i = 0; i < m_entries.size(); ++i) {
            const int row = i + fixed;
            m_model.setCell(row, 0, QString::number(i + 1));
            if (i < FoundSetEntries && (FilesFoundOnPC & (1u << i))) {
                m_model.setCell(row, 2, ReadVersionText(entryPath(i), BoardDefs[m_board].VersionOffset));
                m_model.setCell(row, 1, m_entries[i].Description);
                m_model.setCell(row, 3, DosDateText(PCFileDate[i]));
                m_model.setCell(row, 4, DosTimeText(PCFileDate[i]));
            } else {
                m_model.setCell(row, 1, m_entries[i].FileName);
                m_model.setCell(row, 3, QString::fromLatin1(FirmwareTexts::FileNotFound));
                m_model.setCell(row, 4, {});
            }
        }
        m_model.setRowCountTo(fixed + int(m_entries.size()));
        return;
    }
    // Nothing was found, so one cleared row shows either the browsed file or the no-files text.
    m_model.setRowCountTo(fixed + 1);
    m_model.clearRow(fixed);
    if (BrowsedFile.isEmpty()) {
        m_model.setCell(fixed, 1, QString::fromLatin1(FirmwareTexts::NoFilesFound));
        return;
    }
    const std::int32_t when = FileDosDateTime(BrowsedFile);
    m_model.setCell(fixed, 1, QFileInfo(BrowsedFile).fileName());
    m_model.setCell(fixed, 3, DosDateText(when));
    m_model.setCell(fixed, 4, DosTimeText(when));
    // The browsed file becomes the source without a click.
    SourceFile = BrowsedFile;
}

void BoardPage::FrameFilesonPCSGClickCell(int row, int /*column*/)
{
    // Grid row FixedRows is entry 0; clicks on the fixed rows or below the last entry are ignored.
    const int entry = row - FilesOnPCModel::FixedRows;
    if (entry < 0 || entry >= m_entries.size())
        return;
    // With the single fallback row, the click goes to chooseFallbackRow instead of selecting a
    // catalogue entry.
    if (FilesFoundOnPC == 0) {
        chooseFallbackRow(row);
        return;
    }
    currentRow = row;
    m_model.setHighlight(true);
    if (m_hooks.setCaption)
        m_hooks.setCaption(QString::fromLatin1(FirmwareTexts::SelectedPrefix) + m_entries[entry].Description +
                           QString::fromLatin1(FirmwareTexts::SelectedSuffix));
    // The source becomes the entry's path under ListPathFileName.
    SourceFile = entryPath(entry);
    // The Kelvor180 page has no details, so its lines keep what they held before.
    if (hasDetails())
        DisplayFileInfo(row);
}

void BoardPage::chooseFallbackRow(int row)
{
    // The single row shows the browsed file or "No Files Found!!": a click selects exactly that, never
    // the catalogue file that is missing; the catalogue's details describe another file.
    m_fileInfoLines.clear();
    if (BrowsedFile.isEmpty()) {
        SourceFile.clear();
        m_model.setHighlight(false);
        return;
    }
    currentRow = row;
    m_model.setHighlight(true);
    SourceFile = BrowsedFile;
    const QFileInfo info(BrowsedFile);
    if (m_hooks.setCaption)
        m_hooks.setCaption(
            SetupTexts::SelectedFileCaption(info.fileName(), QDir::toNativeSeparators(info.absolutePath() + u'/')));
}

void BoardPage::DisplayFileInfo(int row)
{
    const int entry = row - FilesOnPCModel::FixedRows;
    if (entry < 0 || entry >= m_entries.size())
        return;
    const tApplicationFile& file = m_entries[entry];
    const auto& headings = FirmwareTexts::FileInfoHeadings;
    // Four heading and text pairs, in the order features, inputs, outputs, options.
    m_fileInfoLines = {QString::fromLatin1(headings[0]), file.Features, QString::fromLatin1(headings[1]), file.Inputs,
                       QString::fromLatin1(headings[2]), file.Outputs,  QString::fromLatin1(headings[3]), file.Options};
}

QString BoardPage::fileInfoText() const
{
    QStringList shown;
    // Each line is a copy. All CRs are removed and one trailing LF is dropped, so "a\r\n" becomes
    // "a" and the join leaves no blank lines.
    for (QString line : m_fileInfoLines) {
        line.remove(QLatin1Char('\r'));
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        shown.append(line);
    }
    return shown.join(QLatin1Char('\n'));
}

void BoardPage::BrowseFilesonPC()
{
    const QString documents = m_hooks.documentsFolder ? m_hooks.documentsFolder() : QString();
    // A missing hook counts as no documents folder and aborts the handler.
    if (documents.isEmpty())
        throw HandlerAbort(DocumentsMissing);
    const QString folderName = QString::fromLatin1(CatalogueFolders[m_board]);
    const QString working = m_hooks.workingFolder ? m_hooks.workingFolder() : QDir::currentPath();
    // The dialog starts in a folder that exists, or it would offer the missing one as a file name.
    QString start = QDir::homePath();
    // Tries the documents board folder, then the working board folder, then documents itself; the
    // home folder is used when none of them exists.
    for (const QString& folder :
         {documents + QLatin1Char('/') + folderName, working + QLatin1Char('/') + folderName, documents}) {
        if (QFileInfo(folder).isDir()) {
            start = folder;
            break;
        }
    }

    const FirmwareTexts::BrowseTexts& texts = FirmwareTexts::Browse[m_board];
    FileDialogSetup setup;
    setup.title = QString::fromLatin1(texts.title);
    setup.filter =
        QString::fromLatin1(texts.typeName) + QStringLiteral(" (") + QString::fromLatin1(texts.mask) + QLatin1Char(')');
    // Strips the "*." mask prefix so the dialog gets a bare suffix.
    setup.defaultSuffix = QString::fromLatin1(texts.defaultExtension).remove(QStringLiteral("*."));
    setup.folder = start;
    setup.fileName.clear();

    const QString chosen = m_dialogs.openFileName(setup);
    // Set even when the dialog is cancelled, so the next listing without catalogue files shows the
    // no-files text; the grid itself is not refreshed here.
    BrowsedFile = chosen;
    if (chosen.isEmpty())
        return;
    showBrowsedFile(chosen);
    // Only the main-board pages keep a recent list; an expansion board's file must not land in
    // another page's list, where re-opening it would offer it as that board's firmware.
    if (m_hooks.addRecent && (m_board == stKelvor140 || m_board == stKelvor180))
        m_hooks.addRecent(chosen);
}

void BoardPage::showBrowsedFile(const QString& chosen)
{
    BrowsedFile = chosen;
    const QFileInfo info(chosen);
    // The chosen file's folder, with a trailing slash, becomes the listing folder, so catalogue
    // entries are then looked for beside the browsed file.
    ListPathFileName = info.absolutePath() + QLatin1Char('/');
    if (m_hooks.setCaption)
        m_hooks.setCaption(
            SetupTexts::SelectedFileCaption(info.fileName(), QDir::toNativeSeparators(ListPathFileName)));
    ApplicationFilesonPC(PCBVersion1);
}

QStringList BoardPage::SetupPCBVersion()
{
    QStringList items;
    for (const char* caption : PCBVersionCaptions[m_board])
        items.append(QString::fromLatin1(caption));
    // Version 1 is selected to match item 0. Boards without captions get an empty list but still
    // version 1.
    BrdVer = PCBVersion1; // item 0 selected
    return items;
}

} // namespace kfm
