#pragma once

#include <QString>

class QSettings;

namespace kfm {

// The store's addresses and the program's application key, from the deployment file's [Cloud]
// section; nothing of it is compiled in. Tests point the addresses at a server on 127.0.0.1.
struct CloudConfig
{
    QString appKey;
    QString apiBase = QStringLiteral("https://api.dropboxapi.com");
    QString contentBase = QStringLiteral("https://content.dropboxapi.com");
    QString authorizeUrl = QStringLiteral("https://www.dropbox.com/oauth2/authorize");
    QString tokenUrl = QStringLiteral("https://api.dropboxapi.com/oauth2/token");
    int redirectPort = 8888;
    QString refreshToken; // given in advance for an installation the maker authorised; empty: none
    QString caFile;       // extra certificates trusted beside the system's store
    QString tokenFile;    // where tokens go when no secret store runs; empty: the user's config folder
    // The secret store's entry for the tokens. Tests name their own, so that a test run never touches
    // the sign-in of the user who runs it.
    QString tokenEntry = QStringLiteral("KLV_DropBox");

    static CloudConfig load(QSettings& ini);
};

} // namespace kfm
