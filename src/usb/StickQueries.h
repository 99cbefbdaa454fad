#pragma once

#include "usb/StickInfo.h"

#include <QChar>

namespace kfm {

// The detector's queries over a listing. Roots stand for drive letters; an empty root means none.

// Root of the first listed drive.
QString GetDiskDriveChar(const StickList& sticks);
// Root of the first listed drive that holds media (total size above zero).
QString GetFirstDiskDrive(const StickList& sticks);
// Root of the drive whose label equals the given one exactly; of several, the last one listed.
QString FindDiskDriveByVolumeName(const StickList& sticks, const QString& volumeName);

// Drive letter arithmetic for the Windows lister: 'A' is 0; a single-bit unit mask names one drive.
quint16 DriverNumber(QChar drive);
QString DriverLetter(quint32 unitMask);

} // namespace kfm
