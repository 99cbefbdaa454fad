#include "UpdateInstall.h"

#include "shell/FileWrite.h"
#include "shell/ProcessLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

namespace kfm::UpdateInstall {

namespace {

const QByteArray MarkerHeading = QByteArrayLiteral("KelvorFirmwareManager ");
const QString StagingPrefix = QStringLiteral(".staging-");
const QString DownloadPrefix = QStringLiteral(".download-");
const QString RemovePrefix = QStringLiteral(".remove-");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString Versions(const QString& installFolder)
{
    return QDir(QDir::cleanPath(installFolder)).filePath(VersionsFolder);
}

bool Writable(const QString& folder)
{
    // QFileInfo::isWritable asks the permission bits only; a read-only mount or an ACL says no later,
    // which the switch then reports.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// Whether one path is the other or lies below it.
bool Within(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return p.compare(f, cs) == 0 || p.startsWith(f + QLatin1Char('/'), cs);
}

// What Windows refuses while this program runs: a rename or delete of its folder, of anything in it,
// or of a folder above it. Only tests turn it on, so that a run under wine meets the refusal too.
Expected<> Changeable(const QString& path)
{
    if (qEnvironmentVariableIsEmpty(RefuseRunningFolderChanges))
        return {};
    const QString running = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& p : {target, canonical})
        if (!p.isEmpty() && !running.isEmpty() && (Within(p, running) || Within(running, p)))
            return Unexpected(QStringLiteral("%1 is in use by the running program").arg(Native(path)));
    return {};
}

Expected<> Rename(const QString& from, const QString& to)
{
    if (Expected<> changeable = Changeable(from); !changeable)
        return changeable;
    if (!QFile::rename(from, to))
        return Unexpected(QStringLiteral("%1 could not be renamed to %2").arg(Native(from), QFileInfo(to).fileName()));
    return {};
}

// Renamed out of the way first: a removal cut short leaves a folder that is plainly garbage, not a
// version's folder with files missing.
void RemoveTree(const QString& path)
{
    if (!Changeable(path))
        return;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink()) {
        QFile::remove(path);
        return;
    }
    QString doomed = path;
    if (!info.fileName().startsWith(RemovePrefix)) {
        doomed = info.absoluteDir().filePath(RemovePrefix + info.fileName() + QLatin1Char('-') +
                                             QString::number(QRandomGenerator::global()->generate(), 36));
        if (!Rename(path, doomed))
            return; // it stays whole where it was, and whoever removes it finds it still there
    }
    QDir(doomed).removeRecursively();
}

// Nothing runs from the version's folder: no program holds its running file.
bool Unused(const QString& versionFolder)
{
    const QString file = QDir(versionFolder).filePath(RunningFile);
    if (!QFileInfo::exists(file))
        return true;
    ProcessLock probe(file);
    return probe.tryLock() == ProcessLock::State::Held;
}

// The one way a marker is replaced: written whole beside it, renamed over it, its folder flushed. A
// reader that has it open for a moment (the starter) can make Windows refuse the rename: tried a few
// times.
Expected<> ReplaceMarker(const QString& installFolder, const ProgramVersion& version)
{
    const QString marker = QDir(installFolder).filePath(MarkerFile);
    Expected<> written = WriteFileWhole(marker, MarkerText(version));
    for (int attempt = 1; attempt < 5 && !written; ++attempt) {
        QThread::msleep(100);
        written = WriteFileWhole(marker, MarkerText(version));
    }
    return written;
}

// An install the Windows installer made has an entry in the user's "Apps & features": it names the
// version that runs now. Nothing to do elsewhere, or for an install the installer did not make.
void NameInAppsAndFeatures(const QString& installFolder, const ProgramVersion& version)
{
#ifdef Q_OS_WIN
    QSettings entry(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KelvorFirmwareManager"),
        QSettings::NativeFormat);
    const QString location = entry.value(QStringLiteral("InstallLocation")).toString();
    if (!location.isEmpty() && QFileInfo(location) == QFileInfo(installFolder))
        entry.setValue(QStringLiteral("DisplayVersion"), version.toString());
#else
    Q_UNUSED(installFolder)
    Q_UNUSED(version)
#endif
}

} // namespace

QByteArray MarkerText(const ProgramVersion& version)
{
    return MarkerHeading + version.toString().toLatin1() + '\n';
}

std::optional<ProgramVersion> InstalledVersion(const QString& folder)
{
    QFile marker(QDir(folder).filePath(MarkerFile));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = marker.read(256).trimmed();
    if (!text.startsWith(MarkerHeading))
        return std::nullopt;
    return ProgramVersion::parse(QString::fromLatin1(text.mid(MarkerHeading.size())));
}

QString InstallFolderOf(const QString& programFolder)
{
    QDir install(QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath()));
    if (install.cdUp() && install.dirName() == VersionsFolder && install.cdUp() && InstalledVersion(install.path()))
        return install.path();
    return QDir::cleanPath(programFolder);
}

QString VersionFolder(const QString& installFolder, const ProgramVersion& version)
{
    return QDir(Versions(installFolder)).filePath(version.toString());
}

Expected<> Replaceable(const QString& installFolder)
{
    if (installFolder.isEmpty() || !InstalledVersion(installFolder))
        return Unexpected(
            QStringLiteral("the program folder %1 holds no %2: it was not installed from an update package")
                .arg(Native(installFolder), MarkerFile));
    const QString versions = Versions(installFolder);
    if (!QFileInfo(versions).isDir())
        return Unexpected(QStringLiteral("the program folder %1 holds no folder %2: it was installed by an older "
                                         "version; install this one from its package")
                              .arg(Native(installFolder), VersionsFolder));
    if (!Writable(installFolder))
        return Unexpected(
            QStringLiteral("the program folder %1 is not writable by this user").arg(Native(installFolder)));
    if (!Writable(versions))
        return Unexpected(QStringLiteral("the folder %1 is not writable by this user").arg(Native(versions)));
    return {};
}

QString LockFile(const QString& installFolder)
{
    return QDir(QDir::cleanPath(installFolder)).filePath(QStringLiteral("KelvorFirmwareManager.update-lock"));
}

QString DownloadFile(const QString& installFolder, const ProgramVersion& version)
{
    return QDir(Versions(installFolder)).filePath(DownloadPrefix + version.toString());
}

QString StagingFolder(const QString& installFolder, const ProgramVersion& version)
{
    return QDir(Versions(installFolder)).filePath(StagingPrefix + version.toString());
}

Expected<> CheckPackage(const QString& unpacked, const ProgramVersion& version)
{
    const QString inside = QStringLiteral("%1/%2").arg(VersionsFolder, version.toString());
    if (InstalledVersion(unpacked) != version)
        return Unexpected(
            QStringLiteral("it holds no %1 naming version %2 at its top").arg(MarkerFile, version.toString()));
    if (InstalledVersion(QDir(unpacked).filePath(inside)) != version)
        return Unexpected(
            QStringLiteral("it holds no %1 naming version %2 in %3").arg(MarkerFile, version.toString(), inside));
    return {};
}

Expected<> Switch(const QString& installFolder, const QString& unpacked, const ProgramVersion& version)
{
    const QString install = QDir::cleanPath(installFolder);
    const std::optional<ProgramVersion> old = InstalledVersion(install);
    if (!old)
        return Replaceable(install);
    const QString unchanged = QStringLiteral("; version %1 still starts").arg(old->toString());
    const QString target = VersionFolder(install, version);
    if (QFileInfo::exists(target)) {
        // Left by a switch that did not get to the marker: not current, so not trusted to be whole.
        if (!Unused(target))
            return Unexpected(QStringLiteral("version %1 in %2 is running").arg(version.toString(), Native(target)) +
                              unchanged);
        RemoveTree(target);
        if (QFileInfo::exists(target))
            return Unexpected(QStringLiteral("the folder %1 is in the way").arg(Native(target)) + unchanged);
    }
    const QString from = QDir(unpacked).filePath(QStringLiteral("%1/%2").arg(VersionsFolder, version.toString()));
    if (const Expected<> renamed = Rename(from, target); !renamed)
        return Unexpected(renamed.error() + unchanged);
    if (const Expected<> flushed = FlushFolder(Versions(install)); !flushed)
        return Unexpected(
            QStringLiteral("%1 could not be put on the disk (%2)").arg(Native(Versions(install)), flushed.error()) +
            unchanged);
    if (const Expected<> replaced = ReplaceMarker(install, version); !replaced) {
        const QString problem = QStringLiteral("%1 could not be replaced (%2)")
                                    .arg(Native(QDir(install).filePath(MarkerFile)), replaced.error());
        // Say what starts only when the marker shows it.
        if (InstalledVersion(install) == old)
            return Unexpected(problem + unchanged);
        return Unexpected(problem + QStringLiteral("; %1 names another version now").arg(MarkerFile));
    }
    NameInAppsAndFeatures(install, version);
    return {};
}

void Tidy(const QString& installFolder)
{
    const QString install = QDir::cleanPath(installFolder);
    const std::optional<ProgramVersion> current = InstalledVersion(install);
    const QString versions = Versions(install);
    if (!current || !QFileInfo(versions).isDir())
        return;
    const QDir folder(versions);
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString name = entry.fileName();
        const bool leftOver =
            name.startsWith(StagingPrefix) || name.startsWith(DownloadPrefix) || name.startsWith(RemovePrefix);
        const std::optional<ProgramVersion> named = ProgramVersion::parse(name);
        const bool oldVersion = named && named->toString() == name && *named != *current && entry.isDir() &&
                                !entry.isSymLink() && Unused(entry.absoluteFilePath());
        if (leftOver || oldVersion)
            RemoveTree(entry.absoluteFilePath());
    }
    // A marker written whole but cut off before its rename.
    for (const QFileInfo& entry : QDir(install).entryInfoList({MarkerFile + QStringLiteral(".*")},
                                                             QDir::Files | QDir::Hidden | QDir::System))
        RemoveTree(entry.absoluteFilePath());
}

std::unique_ptr<ProcessLock> MarkRunning(const QString& programFolder)
{
    if (InstallFolderOf(programFolder) == QDir::cleanPath(programFolder))
        return nullptr;
    auto lock = std::make_unique<ProcessLock>(QDir(programFolder).filePath(RunningFile));
    if (lock->tryLockShared() != ProcessLock::State::Held)
        return nullptr; // the folder is not writable: then no update can remove it either
    return lock;
}

void FinishAfterStart(const QString& programFolder)
{
    // Versions before this one downloaded into the temporary folder, where a kill left the file.
    // A day old, no run of those is still writing it.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    // Matched by hand: a name filter compiles a regular expression, which maps PCRE at every start.
    for (const QFileInfo& entry : QDir(QDir::tempPath()).entryInfoList(QDir::Files | QDir::Hidden))
        if (entry.fileName().startsWith(QLatin1String("KelvorFirmwareManager-")) &&
            entry.fileName().endsWith(QLatin1String(".download")) && entry.lastModified().toUTC() < dayAgo)
            QFile::remove(entry.absoluteFilePath());

    const QString install = InstallFolderOf(programFolder);
    if (!Replaceable(install))
        return;
    ProcessLock lock(LockFile(install));
    if (lock.tryLock() == ProcessLock::State::Held)
        Tidy(install);
}

} // namespace kfm::UpdateInstall
