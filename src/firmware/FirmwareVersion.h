#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace kfm {

// "c1.c2c3" from the first three decimal digits of the stored number.
QString VersionText(std::uint32_t value);
// Reads only the four bytes at `offset`; a file not longer than `offset` has no version ("X.XX"),
// bytes missing past its end count as zero. Empty text when the file can't be opened.
QString ReadVersionText(const QString& path, std::uint32_t offset);

inline constexpr std::int32_t NoDosDateTime = -1;
// Local date and time packed as MS-DOS does it: date in the high word, time (2 s steps) in the low.
std::int32_t PackDosDateTime(const QDateTime& local);
// Invalid for -1 or a value that names no calendar date.
QDateTime UnpackDosDateTime(std::int32_t packed);
// Last-write time of a file, packed; NoDosDateTime when there is no such file.
std::int32_t FileDosDateTime(const QString& path);
QString DosDateText(std::int32_t packed);
QString DosTimeText(std::int32_t packed);

} // namespace kfm
