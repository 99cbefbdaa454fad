#pragma once

#include "mail/MailTransport.h"

namespace kfm {

// Sends a mail over SMTP with libcurl: STARTTLS as the server settings ask, login, then the message
// built with curl_mime (a UTF-8 text part and one base64 part per attachment). Each server reply
// line goes to Events::status as it arrives; what the client sends never does, as it carries the login.
class CurlSmtpTransport final : public MailTransport
{
public:
    // Status notices for settings that let the connection go unencrypted; sent before the login.
    static constexpr const char* NotEncryptedNotice =
        "Encryption not required by the settings, and the server offers none: the connection is not encrypted";
    static constexpr const char* EncryptionOffNotice =
        "Encryption turned off by the settings: the connection is not encrypted";

    QString send(const MailServer& server, const MailMessage& message, const Events& events) override;
};

} // namespace kfm
