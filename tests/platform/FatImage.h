/*
 * Creates real FAT volume images with the mkfs.vfat tool and reads their first 512 bytes back for
 * tests. An empty result marks a failure, so callers can check it with a single QVERIFY instead of
 * handling each error.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace kfm::test {

// A real FAT volume image made by mkfs.vfat (dosfstools); empty text when that failed.
inline QString MakeFatImage(const QString& fileName, int fatBits, int sizeKiB, const QString& label = {})
{
    // The search first follows PATH and then tries the sbin folders, which a normal user's PATH
    // may lack.
    QString mkfs = QStandardPaths::findExecutable("mkfs.vfat");
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty())
        return {};
    QFile::remove(fileName);
    QStringList args{"-F", QString::number(fatBits)};
    if (!label.isEmpty())
        args << "-n" << label;
    // -C makes mkfs create the image file itself, sizeKiB kibibytes long.
    args << "-C" << fileName << QString::number(sizeKiB);
    QProcess process;
    process.start(mkfs, args);
    // A timeout, a crash or a non-zero exit all count as failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return fileName;
}

inline QByteArray FirstSector(const QString& fileName)
{
    QFile file(fileName);
    // Shorter than 512 bytes if the file is, and empty if it cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
}

} // namespace kfm::test
