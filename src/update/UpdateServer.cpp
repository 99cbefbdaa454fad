/*
 * Reads the deployment file's [Update] section into a tUpdateProfile. Each value left out keeps
 * the UpdateServer default. Each value that is present but not understood keeps the default too,
 * and adds a phrase to profile.problem; a non-empty problem later makes the update run fail before
 * it contacts the server.
 */
#include "UpdateServer.h"

#include "UpdateSignature.h"

#include <QSettings>

namespace kfm {

namespace {

QString Text(QSettings& ini, const char* key)
{
    // Every key is looked up as "Update/<key>" and trimmed, so blanks around a value are ignored.
    return ini.value(QLatin1String("Update/") + QLatin1String(key)).toString().trimmed();
}

void AddProblem(QString& problems, const QString& problem)
{
    // Joins problems with "; ", so two bad settings read "A; B" in one message.
    problems += (problems.isEmpty() ? QString() : QStringLiteral("; ")) + problem;
}

} // namespace

tUpdateProfile tUpdateProfile::load(QSettings& ini)
{
    tUpdateProfile profile;
    UpdateServer& server = profile.server;
    server.host = Text(ini, "Host");
    // An empty port keeps 21. "0", "70000" or "ftp" each add a problem, and the port then stays
    // 21.
    if (const QString port = Text(ini, "Port"); !port.isEmpty()) {
        bool ok = false;
        const int value = port.toInt(&ok);
        if (ok && value > 0 && value < 65536)
            server.port = value;
        else
            AddProblem(profile.problem, QStringLiteral("[Update] Port=%1 is not a port number").arg(port));
    }
    // Not trimmed: a password may begin or end with a blank.
    server.userName = ini.value(QStringLiteral("Update/UserName")).toString();
    server.password = ini.value(QStringLiteral("Update/Password")).toString();
    server.caFile = Text(ini, "CaFile");
    if (const QString folder = Text(ini, "Folder"); !folder.isEmpty())
        server.folder = folder;
    // Matching ignores case, and an empty value or "required" keeps Required. A problem quotes the
    // setting as written, not lowercased.
    const QString encryption = Text(ini, "Encryption").toLower();
    if (encryption == QLatin1String("if-offered"))
        server.encryption = UpdateEncryption::IfOffered;
    else if (encryption == QLatin1String("none"))
        server.encryption = UpdateEncryption::None;
    else if (!encryption.isEmpty() && encryption != QLatin1String("required"))
        AddProblem(profile.problem, QStringLiteral("[Update] Encryption=%1 is not one of required, if-offered, none")
                                        .arg(Text(ini, "Encryption")));
    // A key that does not decode to PublicKeyBytes bytes is not used, and the built-in key
    // applies, alongside the problem.
    if (const QString key = Text(ini, "PublicKey"); !key.isEmpty()) {
        if (const auto decoded = UpdateSignature::PublicKeyFromText(key))
            profile.publicKey = *decoded;
        else
            AddProblem(profile.problem, QStringLiteral("[Update] PublicKey is not a public key (%1 bytes in base64)")
                                            .arg(UpdateSignature::PublicKeyBytes));
    }
    return profile;
}

} // namespace kfm
