#pragma once

#include "MailCompose.h"
#include "MailFileListModel.h"
#include "MailProfile.h"
#include "MailSendJob.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace kfm {

class Dialogs;

// The eMail Files page: its choices, the attached-file label, the status memo and the send. The
// widget shows this state and forwards its events here.
class MailPage final : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        QString computerName;
        QString fileVersion;
        QString documentsFolder; // empty when the system reports none
        QString workingFolder;
    };
    // Runs a send and calls `done` on the page's thread when it has ended; empty: runs it in place.
    using JobRunner = std::function<void(std::shared_ptr<MailSendJob> job, std::function<void()> done)>;

    MailPage(Dialogs& dialogs, tMailProfile profile, Environment environment, QObject* parent = nullptr);

    MailFileListModel files;
    JobRunner runJob;
    void setTransport(std::shared_ptr<MailTransport> transport) { m_transport = std::move(transport); }

    QString attachedFileData() const { return m_attachedFileData; }
    QStringList recipientItems() const { return MailCompose::RecipientItems(m_profile); }
    bool recipientTicked(int index) const { return m_recipients.at(static_cast<std::size_t>(index)); }
    bool fileTypeTicked(int index) const { return m_fileTypes.at(static_cast<std::size_t>(index)); }
    bool sending() const { return m_sending; }
    bool sendEnabled() const { return !m_sending && (m_recipients[0] || m_recipients[1]); }
    bool statusMemoShown() const { return m_statusMemoShown; }
    QStringList statusLines() const { return m_statusLines; }
    QString note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }
    QString ListPathFileName; // folder of the last browsed attachment, with trailing separator

    // Page activation: shows the folder last chosen on the page while it exists, else `folder`; the
    // recipients are cleared.
    void activate(const QString& folder);
    void setFolder(const QString& folder);
    // The user chose `folder`: it is shown, and shown again at the next activation.
    void folderChosen(const QString& folder);
    QString lastFolder() const { return m_lastFolder; }

    void MailRecipientListCGCheckBoxClick(int CheckBoxIndex, bool Value);
    void FileTypeCBCheckBoxClick(int CheckBoxIndex, bool Value);
    void CheckFileListBoxClickCheck();
    void BrowseAttachment();
    void SendMailGBClick();
    void clearStatus();
    // Asks a running send to end; it reports its end as any other.
    void cancelSend();

    MailPageState state() const;

signals:
    void changed();
    void statusLineAdded(const QString& line);
    void statusPanelText(const QString& text);

private:
    void addStatusLine(const QString& line);
    void finishSend(const MailSendResult& result, const MailMessage& message);
    QString browseFolder() const;

    Dialogs& m_dialogs;
    tMailProfile m_profile;
    Environment m_env;
    std::shared_ptr<MailTransport> m_transport;
    std::shared_ptr<MailSendJob> m_job;
    QString m_lastFolder;
    QString m_attachedFileData;
    std::array<bool, 2> m_recipients{false, false};
    std::array<bool, 3> m_fileTypes{false, false, false};
    int m_tickedCount = 0;
    QString m_note;
    QStringList m_statusLines;
    bool m_statusMemoShown = false;
    bool m_sending = false;
};

} // namespace kfm
