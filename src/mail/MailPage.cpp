/*
 * Holds the state behind the mail page and runs one send at a time. Check box and folder events
 * update the recipient and file-type flags and the file model, and each change emits changed so
 * the widget redraws. SendMailGBClick composes a message from state(), checks the profile and runs
 * a MailSendJob through runJob or in place. Status lines and the result come back to finishSend,
 * which drops the job and reports either a panel text or an error dialog; m_sending blocks a
 * second send meanwhile.
 */
#include "MailPage.h"

#include "MailTexts.h"
#include "shell/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kfm {

MailPage::MailPage(Dialogs& dialogs, tMailProfile profile, Environment environment, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_profile(std::move(profile)), m_env(std::move(environment)),
      m_attachedFileData(texts::NoFileSelected)
{
    // A tick change recounts at once; resets are handled by the lambda below, since a reset emits
    // no tickChanged.
    connect(&files, &MailFileListModel::tickChanged, this, &MailPage::CheckFileListBoxClickCheck);
    // A refresh that drops ticked files recounts; one that keeps them leaves a browsed file shown.
    connect(&files, &QAbstractItemModel::modelReset, this, [this] {
        if (files.tickedCount() != m_tickedCount)
            CheckFileListBoxClickCheck();
    });
}

void MailPage::activate(const QString& folder)
{
    // Each activation clears both recipients, so every send needs a fresh choice; the file-type
    // flags stay.
    m_recipients = {false, false};
    // A technician who went to a folder comes back to it; one that went away gives way to the rules.
    setFolder(!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder : folder);
    emit changed();
}

void MailPage::folderChosen(const QString& folder)
{
    // Stored before showing, so the next activate returns here while the folder still exists.
    m_lastFolder = folder;
    setFolder(folder);
}

void MailPage::setFolder(const QString& folder)
{
    files.setFolder(folder);
}

void MailPage::MailRecipientListCGCheckBoxClick(int CheckBoxIndex, bool Value)
{
    // Only indexes 0 and 1 exist; anything else is ignored without emitting changed.
    if (CheckBoxIndex < 0 || CheckBoxIndex >= static_cast<int>(m_recipients.size()))
        return;
    m_recipients[static_cast<std::size_t>(CheckBoxIndex)] = Value;
    emit changed();
}

void MailPage::FileTypeCBCheckBoxClick(int CheckBoxIndex, bool Value)
{
    if (CheckBoxIndex < 0 || CheckBoxIndex >= static_cast<int>(m_fileTypes.size()))
        return;
    m_fileTypes[static_cast<std::size_t>(CheckBoxIndex)] = Value;
    // The mask is rebuilt from all three flags, not only the clicked one; setMask refreshes, so
    // ticks stay on files the new mask still lists.
    files.setMask(MailCompose::FileMask(m_fileTypes[0], m_fileTypes[1], m_fileTypes[2]));
    emit changed();
}

void MailPage::CheckFileListBoxClickCheck()
{
    m_tickedCount = files.tickedCount();
    // Three ticked files give "3 Files Selected", none gives "No File Selected"; either replaces a
    // browsed file's label.
    m_attachedFileData = m_tickedCount > 0 ? texts::FilesSelected(m_tickedCount) : texts::NoFileSelected;
    emit changed();
}

QString MailPage::browseFolder() const
{
    const QString docs = m_env.documentsFolder;
    // Tried in order: a subfolder of Documents, a subfolder of the working folder, then Documents
    // itself; an empty Documents path gives an empty candidate, which is skipped.
    const QStringList candidates{docs.isEmpty() ? QString()
                                                : QDir(docs).filePath(QStringLiteral("KelvorFirmwareManager")),
                                 QDir(m_env.workingFolder).filePath(QStringLiteral("Kelvor140_mf")), docs};
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

void MailPage::BrowseAttachment()
{
    FileDialogSetup setup;
    setup.title = texts::BrowseAttachmentTitle;
    setup.filter = texts::BrowseAttachmentFilter;
    setup.folder = browseFolder();
    const QString chosen = m_dialogs.openFileName(setup);
    // A cancelled dialog leaves the label and the stored path as they were.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // absolutePath has no trailing separator, so one is added: "/home/u/a.kvrf" gives "/home/u/",
    // with backslashes on Windows.
    ListPathFileName = QDir::toNativeSeparators(info.absolutePath() + u'/');
    m_attachedFileData = texts::BrowsedAttachment(info.fileName(), ListPathFileName);
    emit changed();
}

MailPageState MailPage::state() const
{
    return {files.folder(), files.files(), files.ticked(), m_recipients, m_note};
}

void MailPage::addStatusLine(const QString& line)
{
    m_statusLines.append(line);
    emit statusLineAdded(line);
}

void MailPage::SendMailGBClick()
{
    // Also rejects a click while a send runs or with no recipient ticked.
    if (!sendEnabled())
        return;
    m_statusLines.clear();
    m_statusMemoShown = true;
    m_sending = true;
    emit changed();
    emit statusPanelText({}); // the last send's outcome no longer holds

    MailMessage message = MailCompose::Compose(state(), m_profile, m_env.computerName, m_env.fileVersion);
    // A missing setting ends the send before any job exists, through the same finishSend path as a
    // failed send.
    const QString missing = MailCompose::MissingSetting(m_profile, message);
    if (!missing.isEmpty())
        return finishSend({false, missing}, message);

    // Shared because the runner may keep the job on a worker after this method returns; the done
    // lambda holds its own reference.
    auto job = std::make_shared<MailSendJob>(m_transport, m_profile.server, std::move(message));
    // Lines from a worker are queued to this page's thread, in the order they came; run in place,
    // they are added at once.
    job->setStatus([this](const QString& line) {
        QMetaObject::invokeMethod(this, [this, line] { addStatusLine(texts::StatusPrefix + line); });
    });
    m_job = job;
    const auto done = [this, job] { finishSend(job->result(), job->message()); };
    // runJob must call done on this page's thread; without a runner the send blocks here until it
    // ends.
    if (runJob) {
        runJob(job, done);
    } else {
        job->run();
        done();
    }
}

void MailPage::clearStatus()
{
    m_statusLines.clear();
    emit changed();
}

void MailPage::cancelSend()
{
    if (m_job)
        m_job->cancel();
}

void MailPage::finishSend(const MailSendResult& result, const MailMessage& message)
{
    // Dropped first, so a cancelSend after the end does nothing.
    m_job.reset();
    if (!result.sent)
        addStatusLine(texts::ErrorPrefix + result.error);
    // changed is emitted before the outcome is reported, so the widget already shows the page
    // idle.
    m_statusMemoShown = false;
    m_sending = false;
    emit changed();
    if (result.sent)
        emit statusPanelText(MailCompose::SentText(message));
    else
        m_dialogs.message(MsgKind::Error, texts::MailNotSent + QStringLiteral(":\n") + result.error);
}

} // namespace kfm
