/*
 * Single-pass queries over a listing in list order, and drive-letter arithmetic.
 */
#include "usb/StickQueries.h"

#include <bit>

namespace kfm {

QString GetDiskDriveChar(const StickList& sticks)
{
    return sticks.isEmpty() ? QString() : sticks.first().root;
}

QString GetFirstDiskDrive(const StickList& sticks)
{
    for (const StickInfo& stick : sticks) {
        if (stick.totalSize > 0)
            return stick.root;
    }
    return {};
}

QString FindDiskDriveByVolumeName(const StickList& sticks, const QString& volumeName)
{
    QString found;
    // Does not stop at the first match, so the last one listed wins.
    for (const StickInfo& stick : sticks) {
        if (stick.label == volumeName)
            found = stick.root;
    }
    return found;
}

quint16 DriverNumber(QChar drive)
{
    // 'E' gives 4.
    return quint16(drive.unicode() - u'A');
}

QString DriverLetter(quint32 unitMask)
{
    // One bit only, up to bit 25 ('Z'): 0x10 has bit 4 set and gives "E:"; 0x11 or 0 gives an
    // empty string.
    if (!std::has_single_bit(unitMask) || unitMask > (1u << 25))
        return {};
    return QString(QChar(u'A' + std::countr_zero(unitMask))) + QLatin1Char(':');
}

} // namespace kfm
