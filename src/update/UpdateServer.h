#pragma once

#include "UpdateTexts.h"

#include <QByteArray>
#include <QString>

class QSettings;

namespace kfm {

// How much the FTP connection to the update server must be protected.
enum class UpdateEncryption {
    Required,  // FTP over explicit TLS or nothing: no login without it
    IfOffered, // TLS when the server offers it, else in clear text
    None,      // never TLS
};

// The update server of one installation, from the deployment file.
struct UpdateServer
{
    QString host;
    int port = 21;
    QString userName;
    QString password;
    UpdateEncryption encryption = UpdateEncryption::Required;
    QString caFile; // extra certificates trusted beside the system's store; empty: none
    QString folder = texts::UpdateFolder;
    int probeTimeoutSeconds = 3; // the connection test of the about box
    int connectTimeoutSeconds = 15;
    int stallTimeoutSeconds = 30; // a server that sends nothing this long ends the transfer
};

// The deployment file's [Update] section.
struct tUpdateProfile
{
    UpdateServer server;
    QByteArray publicKey; // a key for a test installation, trusted instead of the built-in one; empty: none
    QString problem;      // a setting that could not be understood; empty when all were

    static tUpdateProfile load(QSettings& ini);
};

} // namespace kfm
