#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kfm {

// One line of /proc/<pid>/mountinfo, the fields the stick listing needs.
struct MountEntry
{
    quint32 major = 0;
    quint32 minor = 0;
    QString root; // the folder of the file system that is mounted, "/" for the whole volume
    QString mountPoint;
    QString fsType;
    QString source;
};

// Lines that do not have the kernel's layout are skipped rather than guessed at.
QList<MountEntry> ParseMountInfo(const QByteArray& text);
// The whole of a /proc file such as /proc/self/mountinfo (which reports a size of 0); empty when it
// cannot be read.
QByteArray ReadProcFile(const QString& fileName);

// The kernel writes space, tab, newline and backslash in paths as three-digit octal escapes.
QString UnescapeMountField(const QByteArray& field);

} // namespace kfm
