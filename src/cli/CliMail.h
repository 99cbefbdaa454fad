#pragma once

#include "mail/MailProfile.h"
#include "mail/MailTransport.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <memory>
#include <optional>

namespace kfm::CliMail {

// The page's file-type group as "setup,report,all"; nullopt when an item is unknown.
std::optional<std::array<bool, 3>> ParseFileTypes(const QString& list);
// "software", "technical" or "both"; nullopt otherwise.
std::optional<std::array<bool, 2>> ParseRecipients(const QString& to);

struct Request
{
    QString folder;
    std::optional<std::array<bool, 3>> fileTypes; // none: the page's first mask
    QStringList ticks;
    std::array<bool, 2> recipients{false, false};
    QString note;
};

// Composes the mail as the page does for the same choices and sends it, printing each status line
// as it arrives; empty text when the server accepted it, else why not.
QString sendMail(const Request& request, const tMailProfile& profile, std::shared_ptr<MailTransport> transport,
                 QTextStream& out);

} // namespace kfm::CliMail
