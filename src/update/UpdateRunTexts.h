/*
 * Every status line and outcome message of an update run. Lines sent while the run goes on
 * (Reading, Signed, Downloading, Unpacking, Installing, NotInstalledHere) end without a full stop;
 * outcome messages are full sentences. Some are fragments: PackageRefusedAndDeleted opens a
 * refusal, and ShaDiffers, LongerThanSigned or OtherSizeThanSigned completes it. Messages from a
 * failing step that already says nothing was installed repeat that, and the others do not.
 */
#pragma once

#include <QString>

// What an update run reports: its status lines as it goes, and the outcome or the reason it stopped.
namespace kfm::texts::run {

inline const QString Cancelled = QStringLiteral("The update was cancelled; nothing was installed.");
// Used when the lock names no holder; AnotherUpdateBy gives the same sentence with the holder
// named.
inline const QString AnotherUpdate =
    QStringLiteral("Another update of this program folder is running; this one installed nothing.");
// Names the key that tUpdateProfile::load reads as server.host.
inline const QString NoServer =
    QStringLiteral("No update server is set: [Update] Host is missing in the deployment file.");
inline const QString NoTransport = QStringLiteral("This program was built without an update transport.");
inline const QString NoPackageTools =
    QStringLiteral("This program was built without the checks of an update's signature and package.");
// Lowercase because it follows PackageRefusedAndDeleted's colon.
inline const QString ShaDiffers = QStringLiteral("its SHA-256 differs from the one in the signed description.");

inline QString SetupNotUnderstood(const QString& why)
{
    // `why` may hold several problems that the profile joined with "; ".
    return QStringLiteral("The deployment file is not understood: %1.").arg(why);
}
inline QString Reading(const QString& file)
{
    return QStringLiteral("Reading %1 from the update server").arg(file);
}
// Called with UpdateDescription::MaxBytes, the cap the fetch callback enforces.
inline QString DescriptionTooLong(qint64 maxBytes)
{
    return QStringLiteral("The update description is longer than %1 bytes.").arg(maxBytes);
}
// No full stop is added, since the transport's reason is quoted as given.
inline QString DescriptionNotRead(const QString& why)
{
    return QStringLiteral("The update description could not be read: %1").arg(why);
}
inline QString DescriptionNotUnderstood(const QString& why)
{
    return QStringLiteral("The update description is not understood: %1.").arg(why);
}
inline QString Refused(const QString& why)
{
    // Wraps the error from the description's signature check against the trusted key.
    return QStringLiteral("The update is refused: %1.").arg(why);
}
inline QString Signed(const QString& version)
{
    return QStringLiteral("The update description is signed by the publisher and names version %1").arg(version);
}
inline QString Newest(const QString& version)
{
    return QStringLiteral("Version %1 is the newest.").arg(version);
}
inline QString NoDowngrade(const QString& offered, const QString& here)
{
    // Offered is the server's version and here is the higher of the running and the installed one.
    return QStringLiteral("Version %1 on the server is older than version %2 here; no downgrade is installed.")
        .arg(offered, here);
}
inline QString NoPackageFor(const QString& version, const QString& platform)
{
    return QStringLiteral("Version %1 has no package for %2.").arg(version, platform);
}
inline QString NotInstalledHere(const QString& why)
{
    // Sent as a status line before Available, so a check-only verdict still explains why nothing
    // would be installed.
    return QStringLiteral("Not installed here: %1").arg(why);
}
inline QString Available(const QString& version)
{
    return QStringLiteral("Version %1 is available.").arg(version);
}
inline QString AnotherUpdateBy(const QString& holder)
{
    return QStringLiteral("Another update of this program folder is running (%1); this one installed nothing.")
        .arg(holder);
}
inline QString LockFailed(const QString& lockFile, const QString& why)
{
    // Only suggests deleting the file; the run itself never deletes a lock it could not take.
    return QStringLiteral("The lock file %1 cannot be locked (%2); nothing was installed. If no other update of "
                          "this program folder runs, delete that file and try again.")
        .arg(lockFile, why);
}
inline QString Downloading(const QString& file, qint64 size)
{
    // Chained arg calls, because the size is a number while the file name is text; the size is the
    // signed one, not a count of bytes received.
    return QStringLiteral("Downloading %1 (%2 bytes)").arg(file).arg(size);
}
inline QString CannotWriteDownload(const QString& path, const QString& why)
{
    return QStringLiteral("The download cannot be written to %1 (%2).").arg(path, why);
}
// The start of every refusal of a downloaded package; the reason follows.
inline QString PackageRefusedAndDeleted(const QString& file)
{
    // Ends in ": " so that the reason, a lowercase sentence, reads straight on.
    return QStringLiteral("The package %1 is refused and deleted: ").arg(file);
}
inline QString LongerThanSigned(qint64 size)
{
    return QStringLiteral("it is longer than the %1 bytes the signed description names.").arg(size);
}
inline QString OtherSizeThanSigned(qint64 received, qint64 size)
{
    // Received can be smaller here, because overlength is refused earlier with LongerThanSigned.
    return QStringLiteral("it has %1 bytes, the signed description names %2.").arg(received).arg(size);
}
inline QString NotDownloaded(const QString& file, const QString& why)
{
    return QStringLiteral("The package %1 could not be downloaded: %2").arg(file, why);
}
inline QString AsSigned(const QString& file)
{
    return QStringLiteral("The package %1 has the size and SHA-256 the publisher signed").arg(file);
}
inline QString Unpacking(const QString& file)
{
    return QStringLiteral("Unpacking %1").arg(file);
}
inline QString PackageRefused(const QString& file, const QString& why)
{
    return QStringLiteral("The package %1 is refused: %2; nothing was installed.").arg(file, why);
}
inline QString NotUnpacked(const QString& file, const QString& why)
{
    return QStringLiteral("The package %1 could not be unpacked: %2; nothing was installed.").arg(file, why);
}
inline QString WrongVersionInPackage(const QString& file, const QString& version, const QString& why)
{
    // Used when the unpacked files fail UpdateInstall::CheckPackage for the signed version.
    return QStringLiteral("The package %1 is refused: it does not hold version %2 (%3); nothing was installed.")
        .arg(file, version, why);
}
inline QString Installing(const QString& version, const QString& folder)
{
    return QStringLiteral("Installing version %1 into %2").arg(version, folder);
}
inline QString NotInstalled(const QString& version, const QString& why)
{
    return QStringLiteral("Version %1 could not be installed: %2.").arg(version, why);
}
inline QString Installed(const QString& version)
{
    // The new version takes effect only when the program starts again.
    return QStringLiteral("Version %1 is installed; it runs from the next start.").arg(version);
}

} // namespace kfm::texts::run
