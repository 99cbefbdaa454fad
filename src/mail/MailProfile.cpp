/*
 * Reads the [Mail] section of an INI file into a tMailProfile. Text values are trimmed, except the
 * user name and password; a bad port or an unknown encryption keeps the MailServer default and
 * records a message in problem, where a later message replaces an earlier one. The path overload
 * opens the file in INI format and hands it to the QSettings overload.
 */
#include "MailProfile.h"

#include <QSettings>

namespace kfm {

namespace {

QString text(QSettings& ini, const char* key)
{
    // Key "Host" reads "Mail/Host"; a missing key gives an empty string.
    return ini.value(QLatin1String("Mail/") + QLatin1String(key)).toString().trimmed();
}

} // namespace

tMailProfile tMailProfile::load(QSettings& ini)
{
    tMailProfile profile;
    profile.server.host = text(ini, "Host");
    const QString port = text(ini, "Port");
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = port.toInt(&ok);
        // "587" is used; "0", "70000" or "abc" leave port 26 and set problem.
        if (ok && value > 0 && value < 65536)
            profile.server.port = value;
        else
            profile.problem = QStringLiteral("[Mail] Port=%1 is not a port number").arg(port);
    }
    // Not trimmed: a password may begin or end with a blank.
    profile.server.userName = ini.value(QStringLiteral("Mail/UserName")).toString();
    profile.server.password = ini.value(QStringLiteral("Mail/Password")).toString();
    profile.server.caFile = text(ini, "CaFile");
    // Lowercased so "StartTLS-If-Offered" matches; empty or "required" keep Required, and the
    // message quotes the value as written, not lowercased.
    const QString encryption = text(ini, "Encryption").toLower();
    if (encryption == QLatin1String("starttls-if-offered"))
        profile.server.encryption = MailEncryption::StartTlsIfOffered;
    else if (encryption == QLatin1String("none"))
        profile.server.encryption = MailEncryption::None;
    else if (!encryption.isEmpty() && encryption != QLatin1String("required"))
        profile.problem = QStringLiteral("[Mail] Encryption=%1 is not one of required, starttls-if-offered, none")
                              .arg(text(ini, "Encryption"));
    profile.SenderAddress = text(ini, "SenderAddress");
    profile.MailRecipients[0] = {text(ini, "SoftwareName"), text(ini, "SoftwareAddress")};
    profile.MailRecipients[1] = {text(ini, "TechnicalName"), text(ini, "TechnicalAddress")};
    return profile;
}

tMailProfile tMailProfile::load(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    return load(ini);
}

} // namespace kfm
