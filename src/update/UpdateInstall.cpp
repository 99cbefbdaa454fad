#include "UpdateInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kfm::UpdateInstall {

namespace {

const QByteArray MarkerHeading = QByteArrayLiteral("KelvorFirmwareManager ");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString Sibling(const QString& installFolder, const QString& suffix)
{
    const QFileInfo folder(QDir::cleanPath(installFolder));
    return folder.absoluteDir().filePath(folder.fileName() + suffix);
}

bool Writable(const QString& folder)
{
    // QFileInfo::isWritable asks the permission bits only; a read-only mount or an ACL says no later,
    // which Replace() then reports.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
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

QString NotReplaceable(const QString& installFolder)
{
    if (installFolder.isEmpty() || !InstalledVersion(installFolder))
        return QStringLiteral("the program folder %1 holds no %2: it was not installed from an update package")
            .arg(Native(installFolder), MarkerFile);
    if (!Writable(installFolder))
        return QStringLiteral("the program folder %1 is not writable by this user").arg(Native(installFolder));
    const QString parent = QFileInfo(QDir::cleanPath(installFolder)).absolutePath();
    if (!Writable(parent))
        return QStringLiteral("the folder %1 that holds the program folder is not writable by this user")
            .arg(Native(parent));
    return {};
}

QString LockFile(const QString& installFolder)
{
    return Sibling(installFolder, QStringLiteral(".update-lock"));
}

QString StagingFolder(const QString& installFolder, const ProgramVersion& version)
{
    return Sibling(installFolder, QStringLiteral(".update-") + version.toString());
}

QString PreviousFolder(const QString& installFolder, const ProgramVersion& version)
{
    const QString base = Sibling(installFolder, QStringLiteral(".previous-") + version.toString());
    QString candidate = base;
    // A folder kept from an earlier update that never got started stays where it is.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

QString Replace(const QString& installFolder, const QString& stagedFolder)
{
    const QString install = QDir::cleanPath(installFolder);
    const std::optional<ProgramVersion> old = InstalledVersion(install);
    if (!old)
        return NotReplaceable(install);
    const QString previous = PreviousFolder(install, *old);
    QDir parent = QFileInfo(install).absoluteDir();
    if (!parent.rename(install, previous))
        return QStringLiteral("the program folder %1 could not be moved aside").arg(Native(install));
    if (!parent.rename(stagedFolder, install)) {
        parent.rename(previous, install);
        return QStringLiteral("the new version could not be moved into %1; the program folder is as it was")
            .arg(Native(install));
    }
    QSaveFile note(QDir(install).filePath(PreviousNote));
    if (note.open(QIODevice::WriteOnly)) {
        note.write(QFileInfo(previous).fileName().toUtf8() + '\n');
        note.commit();
    }
    return {};
}

void FinishAfterStart(const QString& installFolder, const ProgramVersion& running)
{
    const QString install = QDir::cleanPath(installFolder);
    QFile note(QDir(install).filePath(PreviousNote));
    if (!note.exists() || InstalledVersion(install) != running || !note.open(QIODevice::ReadOnly))
        return;
    const QString name = QString::fromUtf8(note.read(1024)).trimmed();
    note.close();
    // Only a sibling of our own naming that holds a program marker: the note cannot make us delete
    // anything else.
    const QString prefix = QFileInfo(install).fileName() + QStringLiteral(".previous-");
    const QString previous = QFileInfo(install).absoluteDir().filePath(name);
    if (name.startsWith(prefix) && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        InstalledVersion(previous) && !QFileInfo(previous).isSymLink())
        QDir(previous).removeRecursively();
    note.remove();
}

} // namespace kfm::UpdateInstall
