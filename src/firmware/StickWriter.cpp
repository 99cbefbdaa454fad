/*
 * Decides what the write command puts on a USB stick: the firmware file of the board page on
 * display, or a parameter file built from the setup data on the System Settings page.
 * USBWriteGBClick routes the click, and a board entry flagged ConfigFirst goes through the config
 * dialog hook first, whose Write later calls USBWriteToStick. Both write paths check the stick
 * with stickChosen, then hand a StickWriteJob to run. run reports the job's result through
 * Dialogs, either from the runJob hook or straight away on the calling thread.
 */
#include "StickWriter.h"

#include "FirmwareTexts.h"
#include "StickImage.h"
#include "shell/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kfm {

namespace {

// Native separators plus one trailing separator, so the root reads as a folder in the message:
// "E:" becomes "E:\" on Windows, and "/media/stick" becomes "/media/stick/".
QString shownRoot(const QString& root)
{
    QString shown = QDir::toNativeSeparators(root);
    if (!shown.endsWith(QDir::separator()))
        shown += QDir::separator();
    return shown;
}

} // namespace

StickWriter::StickWriter(std::array<BoardPage*, SystemCount> pages, const SetupData& setup, ParmStrings& parmStrings,
                         Dialogs& dialogs, StickWriterHooks hooks)
    : m_pages(pages), m_setup(setup), m_parmStrings(parmStrings), m_dialogs(dialogs), m_hooks(std::move(hooks))
{}

// System Settings and Other carry no board and give nullopt, which every caller treats as "nothing
// selected".
std::optional<tSystem> StickWriter::boardOf(ActivePage page)
{
    switch (page) {
    case ActivePage::Kelvor140:
        return stKelvor140;
    case ActivePage::Kelvor180:
        return stKelvor180;
    case ActivePage::KelvorIn:
        return stKelvorIn;
    case ActivePage::KelvorOut:
        return stKelvorOut;
    case ActivePage::SystemSettings:
    case ActivePage::Other:
        break;
    }
    return std::nullopt;
}

void StickWriter::notSelected()
{
    m_dialogs.message(MsgKind::Error, QString::fromLatin1(FirmwareTexts::NotSelected));
}

void StickWriter::USBWriteGBClick(ActivePage page, const StickTarget& stick)
{
    // The parameter file needs no board or source file, so this page skips both checks.
    if (page == ActivePage::SystemSettings) {
        USBWriteToStickParms(stick);
        return;
    }
    const std::optional<tSystem> board = boardOf(page);
    if (!board) {
        notSelected(); // no board on this page, so no firmware to write
        return;
    }
    BoardPage& boardPage = *m_pages[*board];
    // Checked before the dialog is offered, so a missing file never opens the config dialog.
    if (!QFileInfo(boardPage.SourceFile).isFile()) {
        notSelected();
        return;
    }
    // currentRow counts the model's heading rows as well. A heading row gives a negative entry,
    // and so does a row past the list, and either one skips the dialog.
    const int entry = boardPage.currentRow - FilesOnPCModel::FixedRows;
    if (entry >= 0 && entry < boardPage.entries().size() && boardPage.entries()[entry].ConfigFirst &&
        m_hooks.showConfigDialog) {
        // The copies of page and stick are kept until Write is pressed, so the write sees the
        // stick as it was at the click.
        m_hooks.showConfigDialog([this, page, stick] { USBWriteToStick(page, stick); });
        return;
    }
    USBWriteToStick(page, stick);
}

bool StickWriter::stickChosen(const StickTarget& stick)
{
    // With no stick listed, the write button is also switched off when a hook is given.
    if (stick.listed <= 0) {
        m_dialogs.inform(QString::fromLatin1(FirmwareTexts::NoStickDetected));
        if (m_hooks.disableWriteButton)
            m_hooks.disableWriteButton();
        return false;
    }
    if (!stick.selected || stick.root.isEmpty()) {
        m_dialogs.inform(QString::fromLatin1(FirmwareTexts::NoStickSelected));
        return false;
    }
    return true;
}

void StickWriter::USBWriteToStick(ActivePage page, const StickTarget& stick)
{
    if (!stickChosen(stick))
        return;
    // Checked again because this is also reached later from the dialog's Write and can be called
    // directly.
    const std::optional<tSystem> board = boardOf(page);
    if (!board) {
        notSelected();
        return;
    }
    const QString source = m_pages[*board]->SourceFile;
    if (!QFileInfo(source).isFile()) {
        notSelected();
        return;
    }
    // Only the Kelvor180 message leaves out the stick's root.
    const QString success = *board == stKelvor180
                                ? QString::fromLatin1(FirmwareTexts::Copied)
                                : QString::fromLatin1(FirmwareTexts::CopiedIn) + shownRoot(stick.root);
    run(StickWriteJob::firmware(*board, source, stick.root, m_setup.LinkData), success, source);
}

void StickWriter::USBWriteToStickParms(const StickTarget& stick)
{
    if (!stickChosen(stick))
        return;
    // Rebuilt from the current setup on every write, replacing the lines held in the shared
    // ParmStrings.
    m_parmStrings.lines = ParameterLines(m_setup);
    const QByteArray bytes = BuildParameterFile(m_parmStrings.lines, m_parmStrings.encoding);
    run(StickWriteJob::parameters(stick.root, bytes),
        QString::fromLatin1(FirmwareTexts::CopiedIn) + shownRoot(stick.root));
}

void StickWriter::run(std::shared_ptr<StickWriteJob> job, QString success, QString source)
{
    // success and source are captured by value because runJob may call this after the caller's
    // strings are gone.
    auto done = [this, success, source](const StickWriteResult& result) {
        switch (result.outcome) {
        case StickWriteResult::Written:
            // A report, not a question: the information icon.
            m_dialogs.message(MsgKind::Information, FirmwareTexts::WrittenReport(success, result.path, source));
            break;
        case StickWriteResult::WriteFailed:
        case StickWriteResult::Refused:
            m_dialogs.error(FirmwareTexts::CopyErrorBecause(result.detail));
            break;
        // An unreadable source ends the write silently.
        case StickWriteResult::SourceUnreadable:
            break; // dropped without a message, like every unexpected read error
        }
    };
    // Without the hook, job->run() blocks this thread until the write and read-back end.
    if (m_hooks.runJob) {
        m_hooks.runJob(std::move(job), done);
        return;
    }
    done(job->run());
}

} // namespace kfm
