#pragma once

#include <QList>
#include <QString>

namespace kfm {

struct MailAddress
{
    QString displayName;
    QString address;
};

struct MailAttachment
{
    QString path; // the file read at send time
    QString name; // the name the message gives it (the file name without folder)
};

// One composed mail, as the page and the command line build it. Header fields are already free of
// CR and LF; the body's lines end in CR LF as composed.
struct MailMessage
{
    MailAddress from;
    QList<MailAddress> to; // recipients in list order
    QString subject;
    QString body;
    QList<MailAttachment> attachments; // in list order
};

} // namespace kfm
