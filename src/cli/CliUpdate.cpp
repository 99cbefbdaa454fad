/*
 * Runs the publisher's update commands: making a key pair, signing a release, and running the
 * update client once. SignUpdate checks each package completely before it reads the secret key. It
 * copies files into the output folder only after the signature exists, and writes the description
 * file last. Secret key bytes are wiped as soon as each step is done with them. CheckUpdate turns
 * the job's outcome into an empty text or a message, with the server's password and user name
 * removed from anything it prints.
 */
#include "CliUpdate.h"

#include "shell/FileWrite.h"
#include "shell/WithoutSecrets.h"
#include "update/UpdateArchive.h"
#include "update/UpdateDescription.h"
#include "update/UpdateInstall.h"
#include "update/UpdateRunJob.h"
#include "update/UpdateSettings.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kfm::CliUpdate {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Reads the package once, for its size and hash.
bool Measure(const QString& path, UpdatePackage& package)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // addData reads the open file through to its end. A read error makes the measurement fail, so
    // no partial hash is ever stored.
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    if (!sha256.addData(&file))
        return false;
    package.size = file.size();
    package.sha256 = sha256.result();
    return true;
}

Expected<> CheckPackage(const QString& path, const ProgramVersion& version)
{
    // The archive is checked before it is unpacked, and its unpacked tree is then checked against
    // the version. The temporary folder is deleted when `dir` goes out of scope.
    if (Expected<> checked = UpdateArchive::Check(path); !checked)
        return checked;
    QTemporaryDir dir;
    if (Expected<> unpacked = UpdateArchive::Unpack(path, dir.filePath(QStringLiteral("p"))); !unpacked)
        return unpacked;
    return UpdateInstall::CheckPackage(dir.filePath(QStringLiteral("p")), version);
}

// Puts the package into the release folder; a different file of that name there is never replaced.
QString PlaceBeside(const QString& path, const QString& outFolder, const UpdatePackage& package)
{
    // Only the file name is kept, so a package is placed directly in the release folder, whatever
    // folder it came from.
    const QString target = QDir(outFolder).filePath(package.fileName);
    if (QFileInfo(target).exists()) {
        UpdatePackage there;
        // When the target is the same file, or has the same size and SHA-256, it counts as already
        // placed. Signing the same packages again therefore succeeds.
        if (QFileInfo(target).canonicalFilePath() == QFileInfo(path).canonicalFilePath() ||
            (Measure(target, there) && there.size == package.size && there.sha256 == package.sha256))
            return {};
        return QStringLiteral("%1 exists and is another file").arg(Native(target));
    }
    if (!QFile::copy(path, target))
        return QStringLiteral("%1 could not be copied to %2").arg(Native(path), Native(target));
    return {};
}

} // namespace

QString Keygen(const QString& secretPath, const QString& publicPath, QTextStream& out)
{
    // Both paths are checked before any key is made, so an existing file of either half stops the
    // command before anything is written.
    for (const QString& path : {secretPath, publicPath})
        if (QFileInfo::exists(path))
            return QStringLiteral("%1 exists; a key is never overwritten").arg(Native(path));
    UpdateSignature::KeyPair pair = UpdateSignature::Generate();
    // An empty secret key is the only sign that generation failed.
    if (pair.secretKey.isEmpty())
        return QStringLiteral("libsodium could not start");
    QByteArray secretText = UpdateSignature::SecretKeyText(pair.secretKey);
    // The raw key is wiped once its text form exists; from then on only `secretText` holds the
    // secret.
    UpdateSignature::Wipe(pair.secretKey);
    QFile secret(secretPath);
    // Created readable by the owner only, in one step: the key never sits in a file others could read.
    const bool written = secret.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) &&
                         secret.write(secretText) == secretText.size() && secret.flush();
    // The text is wiped whether or not the write succeeded.
    UpdateSignature::Wipe(secretText);
    secret.close();
    if (!written) {
        secret.remove();
        return QStringLiteral("the secret key could not be written to %1").arg(Native(secretPath));
    }
    const QString publicText = UpdateSignature::PublicKeyText(pair.publicKey);
    // The public key is written as one Latin-1 line ending in a newline.
    if (const Expected<> written = WriteFileWhole(publicPath, publicText.toLatin1() + '\n'); !written)
        return QStringLiteral("the public key could not be written to %1 (%2)")
            .arg(Native(publicPath), written.error());
    out << "Secret key: " << Native(secretPath) << " (keep it off every shared place)" << Qt::endl;
    out << "Public key: " << publicText << Qt::endl;
    out << "Key id: " << QString::fromLatin1(UpdateSignature::KeyId(pair.publicKey).toHex()) << Qt::endl;
    return {};
}

QString SignUpdate(const QString& secretPath, const QString& versionText, const QStringList& packages,
                   const QString& outFolder, QTextStream& out)
{
    // Every argument check runs before the secret key is opened, so a bad command line never reads
    // the key.
    const std::optional<ProgramVersion> version = ProgramVersion::parse(versionText);
    if (!version)
        return QStringLiteral("\"%1\" is not a version of up to four numbers between dots").arg(versionText);
    if (!QFileInfo(outFolder).isDir())
        return QStringLiteral("the folder %1 does not exist").arg(Native(outFolder));
    QList<UpdatePackage> described;
    QStringList paths;
    for (const QString& item : packages) {
        // For "linux-x86_64=/tmp/a.tar.gz", the platform is "linux-x86_64" and the path is
        // "/tmp/a.tar.gz". Without '=', eq is -1 and the check below rejects the item.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        UpdatePackage package;
        package.platform = item.left(eq);
        const QString path = item.mid(eq + 1);
        if (eq < 0 || !UpdateDescription::ValidPlatform(package.platform))
            return QStringLiteral("\"%1\" is not PLATFORM=FILE (a platform like linux-x86_64)").arg(item);
        // Each platform may appear only once in the description.
        for (const UpdatePackage& earlier : std::as_const(described))
            if (earlier.platform == package.platform)
                return QStringLiteral("two packages for %1").arg(package.platform);
        package.fileName = QFileInfo(path).fileName();
        if (const Expected<> plain = UpdateDescription::CheckFileName(package.fileName); !plain)
            return plain.error();
        if (!QFileInfo(path).isFile() || !Measure(path, package))
            return QStringLiteral("the package %1 cannot be read").arg(Native(path));
        // The size limit is checked with the size taken from the file, after it has been measured.
        if (package.size > UpdateDescription::MaxPackageBytes)
            return QStringLiteral("the package %1 is larger than %2 bytes")
                .arg(Native(path))
                .arg(UpdateDescription::MaxPackageBytes);
        // This is the slowest check and runs last, so cheaper faults are reported first.
        if (const Expected<> release = CheckPackage(path, *version); !release)
            return QStringLiteral("the package %1 is not a release of version %2: %3")
                .arg(Native(path), version->toString(), release.error());
        described << package;
        paths << path;
    }
    if (described.isEmpty())
        return QStringLiteral("no --package given");

    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return QStringLiteral("the secret key %1 cannot be read").arg(Native(secretPath));
    // At most 4096 bytes are read; the key text is expected to be shorter than that.
    QByteArray secretText = secretFile.read(4096);
    std::optional<QByteArray> secret = UpdateSignature::SecretKeyFromText(secretText);
    UpdateSignature::Wipe(secretText);
    if (!secret)
        return QStringLiteral("%1 is not a secret key made by update-keygen").arg(Native(secretPath));
    // The key id comes from the public key of the loaded secret, which is the same calculation
    // Keygen prints as "Key id".
    const QByteArray keyId = UpdateSignature::KeyId(UpdateSignature::PublicKeyOf(*secret));
    const QByteArray text = UpdateDescription::SignedText(*version, keyId, described);
    const QByteArray signature = UpdateSignature::Sign(text, *secret);
    // The secret is wiped before `signature` is checked, so it is cleared even when signing fails.
    UpdateSignature::Wipe(*secret);
    if (signature.isEmpty())
        return QStringLiteral("the description could not be signed");

    // `paths` and `described` were filled together, so index i names the same package in both.
    for (qsizetype i = 0; i < described.size(); ++i)
        if (const QString problem = PlaceBeside(paths[i], outFolder, described[i]); !problem.isEmpty())
            return problem;
    const QString descriptionPath = QDir(outFolder).filePath(texts::UpdateDescriptionFile);
    // The description is written only after every package has been placed, so it never names a
    // file that is not in the folder.
    if (const Expected<> written = WriteFileWhole(descriptionPath, UpdateDescription::WithSignature(text, signature));
        !written)
        return QStringLiteral("%1 could not be written (%2)").arg(Native(descriptionPath), written.error());
    out << Native(descriptionPath) << Qt::endl;
    for (const UpdatePackage& package : std::as_const(described))
        out << Native(QDir(outFolder).filePath(package.fileName)) << Qt::endl;
    return {};
}

QString CheckUpdate(const tUpdateProfile& profile, const QString& installFolder, bool install,
                    std::shared_ptr<UpdateTransport> transport, QTextStream& out)
{
    UpdateRunSettings settings = UpdateSettingsFor(profile, installFolder);
    settings.install = install;
    // `clean` removes the profile's password and user name from any text. Both the status lines
    // and the final message go through it.
    const auto clean = [&server = settings.server](const QString& text) {
        return WithoutSecrets(text, {server.password}, {server.userName});
    };
    UpdateRunJob job(std::move(transport), LinkedUpdatePackageTools(), settings);
    job.setStatus([&out, &clean](const QString& line) { out << "Status: " << clean(line) << Qt::endl; });
    job.run();
    const UpdateRunResult& result = job.result();
    // Only the cases below that return empty text count as success: no newer version, installed,
    // or available without --install.
    switch (result.outcome) {
    case UpdateOutcome::NoNewerVersion:
    case UpdateOutcome::Installed:
        return {};
    case UpdateOutcome::Available:
        if (!install)
            return {};
        // When an update is available and --install was given but the update was not installed,
        // the reason reported is why the install folder cannot be replaced.
        return QStringLiteral("version %1 is available but cannot be installed here: %2")
            .arg(result.version, ErrorText(UpdateInstall::Replaceable(settings.installFolder)));
    case UpdateOutcome::Failed:
        break;
    }
    // Reached only for Failed; the job's message is returned with the secrets removed.
    return clean(result.message);
}

} // namespace kfm::CliUpdate
