/*
 * Turns a loaded profile and a program folder into UpdateRunSettings: the profile's server and
 * problem, its test key or else the built-in one, this build's version and platform, and the
 * install the folder belongs to.
 */
#include "UpdateSettings.h"

#include "UpdateInstall.h"
#include "UpdateSignature.h"
#include "shell/BuildInfo.h"
#include "update/UpdateTrustedKey.h"

#include <QDir>

namespace kfm {

QByteArray BuiltInUpdateKey()
{
    // Empty when the built-in text does not decode as a public key.
    return UpdateSignature::PublicKeyFromText(QString::fromLatin1(kfm::BuiltInUpdateKeyText)).value_or(QByteArray());
}

UpdateRunSettings UpdateSettingsFor(const tUpdateProfile& profile, const QString& installFolder)
{
    UpdateRunSettings settings;
    settings.server = profile.server;
    settings.setupProblem = profile.problem;
    // A key in the deployment file replaces the built-in one; it is not trusted in addition to it.
    settings.trustedKey = profile.publicKey.isEmpty() ? BuiltInUpdateKey() : profile.publicKey;
    // A build version that does not parse becomes a default ProgramVersion.
    settings.running = ProgramVersion::parse(QString::fromLatin1(FileVersion)).value_or(ProgramVersion{});
    settings.platform = UpdateRunJob::ThisPlatform();
    // A program folder of an install's version stands for the whole install.
    settings.installFolder = installFolder.isEmpty() ? QString() : UpdateInstall::InstallFolderOf(installFolder);
    return settings;
}

} // namespace kfm
