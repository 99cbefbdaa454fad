/*
 * Gathers the mail page's texts as inline constants, with two helpers that format a selection
 * count and a browsed file's label. Being inline in a header, each constant is one object shared
 * by every file that includes it.
 */
#pragma once

#include <QString>
#include <QStringList>

// The mail page's own texts, as the user sees them.
namespace kfm::texts {

inline const QString AttachedFileCaption = QStringLiteral("Attached File");
inline const QString NoFileSelected = QStringLiteral("No File Selected");
inline QString FilesSelected(int n)
{
    // FilesSelected(3) gives "3 Files Selected"; the plural is always used, so 1 gives "1 Files
    // Selected".
    return QString::number(n) + QStringLiteral(" Files Selected");
}
inline QString BrowsedAttachment(const QString& name, const QString& folder)
{
    // Name "a.kvrf" with folder "/home/u/" gives "[a.kvrf] from Path [/home/u/]"; the folder goes
    // in as given, trailing separator included.
    return QStringLiteral("[") + name + QStringLiteral("] from Path [") + folder + QStringLiteral("]");
}

inline const QString FileTypeSelection = QStringLiteral("File Type Selection");
inline const QStringList FileTypeItems{QStringLiteral("Kelvor Setup Data"), QStringLiteral("Kelvor Report File"),
                                       QStringLiteral("All Files")};
// The file model starts with this mask, before any file-type box is ticked.
inline const QString InitialFileMask = QStringLiteral("*.txt");
// Extensions are kept without the dot or a wildcard, unlike the masks.
inline const QString SetupFileExtension = QStringLiteral("kvpf");
inline const QString ReportFileExtension = QStringLiteral("kvrf");
inline const QString AllFilesMask = QStringLiteral("*.*");

inline const QString MailRecipientList = QStringLiteral("Mail Recipient list");
inline const QString SoftwareSuffix = QStringLiteral(" (Software)");
inline const QString TechnicalSuffix = QStringLiteral(" (Technical)");
inline const QString RecipientNotConfigured = QStringLiteral("Not configured");
inline const QString AddNoteToEMail = QStringLiteral("Add Note to eMail:");
// The accessible name of the box below the note where a send's status lines go.
inline const QString SendStatus = QStringLiteral("Send status");
inline const QString SendMail = QStringLiteral("Send Mail");

inline const QString SubjectWithFiles = QStringLiteral("kelvor Data via Firmware Manager - [V");
inline const QString SubjectNoFiles = QStringLiteral("kelvor eMail via Firmware Manager - [V");
inline const QString AttachmentList = QStringLiteral("Attachment List :-");
inline const QString NoAttachment = QStringLiteral("No File selected as Attachment");
inline const QString NotesHeading = QStringLiteral("-----[ Notes: ]-----");
inline const QString Regards = QStringLiteral("Regards");
inline const QString SentFrom = QStringLiteral("Sent from ");

// MailPage puts StatusPrefix before each line a send reports and ErrorPrefix before a failed
// send's reason, both in the status memo.
inline const QString StatusPrefix = QStringLiteral("Status: ");
inline const QString ErrorPrefix = QStringLiteral("ERROR: ");

inline const QString BrowseAttachmentTitle = QStringLiteral("Browse eMail Attachement");
// Every file, also one without an extension, as the original's "*.*" meant on its system.
inline const QString BrowseAttachmentFilter = QStringLiteral("Any File (*)");

inline const QString MailSent = QStringLiteral("Mail sent");
inline const QString MailNotSent = QStringLiteral("Mail not sent");

} // namespace kfm::texts
