#pragma once

#include "mail/MailMessage.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// Header field values of an outgoing mail, as 7-bit lines a server passes on unchanged. Each one
// drops CR and LF from what it is given first, so no text can start a header of its own. Text that
// is not plain printable ASCII becomes RFC 2047 encoded words (UTF-8, base64), folded onto short lines.

// An unstructured value such as the subject.
QByteArray HeaderText(const QString& text);
// One mailbox: `"Name" <address>` or `=?UTF-8?B?...?= <address>`, or the bare address without a name.
QByteArray Mailbox(const MailAddress& address);
// Mailboxes separated by commas, one to a line.
QByteArray MailboxList(const QList<MailAddress>& addresses);
// The whole Content-Disposition header of an attachment: the name in RFC 2231 form, which carries any
// name, then a plain ASCII fallback for readers that do not know that form.
QByteArray AttachmentDisposition(const QString& fileName);
// `text` without CR and LF.
QString WithoutLineBreaks(QString text);

} // namespace kfm
