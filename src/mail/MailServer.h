#pragma once

#include <QString>

namespace kfm {

// How much the connection to the SMTP server must be protected.
enum class MailEncryption {
    Required,          // STARTTLS or nothing: no login without it
    StartTlsIfOffered, // STARTTLS when the server offers it, else in clear text
    None,              // never STARTTLS
};

// The SMTP server of the mail profile, from the deployment file.
struct MailServer
{
    QString host;
    int port = 26;
    QString userName;
    QString password;
    MailEncryption encryption = MailEncryption::Required;
    QString caFile; // extra certificates trusted beside the system's store; empty: none
    int connectTimeoutSeconds = 20;
    int stallTimeoutSeconds = 60; // a server that sends nothing this long ends the send
};

} // namespace kfm
