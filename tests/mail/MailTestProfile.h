#pragma once

#include "mail/MailProfile.h"

namespace kfm::test {

// A complete profile with two named recipients, as a deployment file gives it.
inline tMailProfile DeskProfile()
{
    tMailProfile p;
    p.server.host = QStringLiteral("127.0.0.1");
    p.SenderAddress = QStringLiteral("fieldpc@example.com");
    p.MailRecipients[0] = {QStringLiteral("Software Desk"), QStringLiteral("sw@example.com")};
    p.MailRecipients[1] = {QStringLiteral("Technical Desk"), QStringLiteral("tech@example.com")};
    return p;
}

} // namespace kfm::test
