#include "StickFile.h"

#include "FirmwareTexts.h"
#include "StickFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

namespace kfm {

std::optional<quint64> DeviceOf(const QString& folder)
{
    return stickfs::volumeOf(folder);
}

StickFile::StickFile(QString path, QByteArray bytes, QDateTime modified)
    : m_path(std::move(path)), m_bytes(std::move(bytes)), m_modified(std::move(modified))
{}

StickFile::~StickFile()
{
    if (!m_committed)
        discardTemporary();
}

void StickFile::discardTemporary()
{
    if (!m_temporary.isEmpty())
        stickfs::remove(m_temporary);
    m_temporary.clear();
}

namespace {

// A write stopped between its temporary file and the rename (a kill, a crash) leaves the temporary
// file behind; the next write of the same file takes it away, so that none pile up on the stick.
void RemoveLeftTemporaries(const QFileInfo& target)
{
    const QString prefix = QStringLiteral(".%1.").arg(target.fileName());
    const QDir folder = target.absoluteDir();
    const QStringList left = folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        if (name.size() == prefix.size() + 8 + 4)
            stickfs::remove(folder.filePath(name));
}

} // namespace

QString StickFile::writeTemporary()
{
    const QFileInfo target(m_path);
    RemoveLeftTemporaries(target);
    const QString name = QStringLiteral(".%1.%2.tmp")
                             .arg(target.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_temporary = target.absolutePath() + QLatin1Char('/') + name;
    QString why = stickfs::writeNew(m_temporary, m_bytes, m_modified);
    if (!why.isEmpty()) {
        discardTemporary();
        // Some file systems (FUSE ones among them) call a full disk "not permitted": say what is meant.
        QStorageInfo volume(target.absolutePath());
        volume.refresh();
        if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < m_bytes.size())
            why += QLatin1Char('\n') + FirmwareTexts::StickTooFull(volume.bytesAvailable(), m_bytes.size());
    }
    return why;
}

QString StickFile::commit()
{
    if (m_temporary.isEmpty())
        return QStringLiteral("nothing written for %1").arg(m_path);
    const QString why = stickfs::replace(m_temporary, m_path);
    if (!why.isEmpty()) {
        // Before the rename the older file is still whole; after it, what may not have reached the
        // stick must not stay under the real name.
        if (QFileInfo::exists(m_temporary))
            discardTemporary();
        else
            stickfs::remove(m_path);
        m_temporary.clear();
        return why;
    }
    m_temporary.clear();
    m_committed = true;
    return {};
}

QString StickFile::verify()
{
    QByteArray back;
    // One byte more than was meant shows a file that grew.
    QString why = stickfs::readUncached(m_path, m_bytes.size() + 1, back);
    if (why.isEmpty() && back != m_bytes)
        why = QStringLiteral("%1 differs from what was written").arg(m_path);
    if (!why.isEmpty())
        stickfs::remove(m_path);
    return why;
}

QString WriteStickFileVerified(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    StickFile file(path, bytes, modified);
    QString why = file.writeTemporary();
    if (why.isEmpty())
        why = file.commit();
    if (why.isEmpty())
        why = file.verify();
    return why;
}

} // namespace kfm
