/*
 * Turns the kernel's mountinfo text into MountEntry records. ParseMountInfo splits the text into
 * lines and fields. It finds the lone dash that ends the variable optional fields, reads the
 * device numbers, and takes the root, mount point, file system type and source. Each of these
 * passes through UnescapeMountField. ReadProcFile supplies the text.
 */
#include "platform/linux/MountInfo.h"

#include <QFile>

namespace kfm {

QString UnescapeMountField(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Three bytes must follow the backslash; a backslash near the end with fewer after it is
        // kept as it stands.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                // Example: "\040" gives 32, a space; the index then skips the three digits.
                bytes.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    return QString::fromUtf8(bytes);
}

QList<MountEntry> ParseMountInfo(const QByteArray& text)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // simplified() collapses runs of whitespace and trims the ends, so no empty field appears;
        // spaces inside paths are escaped and never split a field.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // At least six fields must precede the dash and two must follow it, so blank, short or
        // foreign lines fall out here.
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields.at(2).split(':');
        bool majorOk = false;
        bool minorOk = false;
        MountEntry entry;
        if (device.size() == 2) {
            entry.major = device.at(0).toUInt(&majorOk);
            entry.minor = device.at(1).toUInt(&minorOk);
        }
        // A device field that is not two numbers drops the line rather than giving it the device
        // 0:0.
        if (!majorOk || !minorOk)
            continue;
        entry.root = UnescapeMountField(fields.at(3));
        entry.mountPoint = UnescapeMountField(fields.at(4));
        entry.fsType = UnescapeMountField(fields.at(dash + 1));
        entry.source = UnescapeMountField(fields.at(dash + 2));
        entries.append(entry);
    }
    return entries;
}

QByteArray ReadProcFile(const QString& fileName)
{
    QFile file(fileName);
    // Read until the end rather than by size.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // readAll reads until the end, which a /proc file reporting size 0 needs.
    return file.readAll();
}

} // namespace kfm
