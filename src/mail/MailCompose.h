#pragma once

#include "MailMessage.h"
#include "MailProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kfm {

// What the mail page shows when "Send Mail" is pressed: all the composition needs.
struct MailPageState
{
    QString folder;          // the folder the file list shows
    QStringList listedFiles; // names without folder, in list order
    QList<bool> ticked;      // one per listed file
    std::array<bool, 2> recipients{false, false};
    QString note;
};

namespace MailCompose {

// The file list's mask after a change of the file-type group.
QString FileMask(bool setupData, bool reportFile, bool allFiles);
// Whether a file name matches one of the mask's patterns; an empty pattern matches nothing, and
// "*.*" matches every name, also one without a dot, as on the system the mask comes from.
bool MatchesMask(const QString& fileName, const QString& mask);

QString Subject(bool filesListed, const QString& fileVersion);
// The note as typed, its lines separated by CR LF whatever the editor or file used.
QString NoteText(const QString& note);
QString Body(const MailPageState& page, const QString& computerName);
// Header fields never carry a line break, so nothing can be added to the header through them.
QString HeaderSafe(const QString& text);
// The recipient group's item texts, in order.
QStringList RecipientItems(const tMailProfile& profile);

MailMessage Compose(const MailPageState& page, const tMailProfile& profile, const QString& computerName,
                    const QString& fileVersion);

// The status bar's word after a send the server accepted: "Mail sent to " and the recipients' names.
QString SentText(const MailMessage& message);

// What keeps the message from being sent with this profile; empty when nothing does.
QString MissingSetting(const tMailProfile& profile, const MailMessage& message);

} // namespace MailCompose

} // namespace kfm
