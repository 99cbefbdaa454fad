#pragma once

#include "platform/FatImage.h"
#include "platform/FuseUnmount.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kfm::test {

// A FAT32 stick image filled with mtools (files keep the time they are given) and then mounted
// read-only through FUSE, so that a reader sees the stick as the system shows a real one and the
// image's bytes say afterwards whether anything was written.
class FatStickImage final
{
public:
    Q_DISABLE_COPY_MOVE(FatStickImage)
    FatStickImage() : m_image(MakeFatImage(m_dir.filePath("stick.img"), 32, 40000)), m_mount(m_dir.filePath("mnt")) {}
    ~FatStickImage() { unmount(); }

    // Why the tools for an image are missing; empty when they are all there.
    static QString missingTools()
    {
        for (const char* tool : {"mcopy", "mmd", "fusefat", "fusermount"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QStringLiteral("%1 is not installed (mtools, fusefat)").arg(tool);
        if (!QFileInfo(QStringLiteral("/dev/fuse")).isReadable())
            return QStringLiteral("/dev/fuse may not be opened by this user");
        return {};
    }

    bool made() const { return !m_image.isEmpty(); }

    // Puts a file at `path` (folders made as needed) with the given last-write time.
    bool put(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
    {
        const QString staged = m_dir.filePath(QStringLiteral("staged/") + path);
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QFile file(staged);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        if (modified.isValid() && !file.setFileTime(modified, QFileDevice::FileModificationTime))
            return false;
        file.close();
        QString folder;
        for (const QString& part : path.split(u'/').mid(0, path.count(u'/'))) {
            folder += (folder.isEmpty() ? QString() : QStringLiteral("/")) + part;
            if (!m_folders.contains(folder) && !run(QStringLiteral("mmd"), {"-i", m_image, "::" + folder}))
                return false;
            m_folders.insert(folder);
        }
        return run(QStringLiteral("mcopy"), {"-m", "-i", m_image, staged, "::" + path});
    }

    // Puts the files (path on the stick to bytes), all with the time given, then mounts the image.
    bool fillAndMount(const QMap<QString, QByteArray>& files, const QDateTime& modified = {})
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (!put(it.key(), it.value(), modified))
                return false;
        m_imageBefore = imageBytes();
        QDir().mkpath(m_mount);
        m_mounted = run(QStringLiteral("fusefat"), {"-o", "ro", m_image, m_mount});
        return m_mounted;
    }
    // Unmounts; true when the image holds the same bytes as before the mount.
    bool unmountUnchanged()
    {
        unmount();
        return !m_imageBefore.isEmpty() && imageBytes() == m_imageBefore;
    }
    void unmount()
    {
        if (m_mounted)
            UnmountFuse(m_mount);
        m_mounted = false;
    }
    QString root() const { return m_mount; }

private:
    // The whole image: a byte compare costs less than hashing it.
    QByteArray imageBytes() const
    {
        QFile file(m_image);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_image;
    QString m_mount;
    QSet<QString> m_folders;
    QByteArray m_imageBefore;
    bool m_mounted = false;
};

} // namespace kfm::test
