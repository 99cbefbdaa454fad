/*
 * Turns the four-byte little-endian number stored at a firmware file's offset into "c1.c2c3"
 * version text, and packs and unpacks file times in the MS-DOS date-time layout. The packed value
 * travels as a signed 32-bit number, with NoDosDateTime meaning none; the text helpers unpack it
 * and format it with the current locale.
 */
#include "FirmwareVersion.h"

#include "FirmwareTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace kfm {

QString VersionText(std::uint32_t value)
{
    QString digits = QString::number(value);
    // Short numbers are padded on the right: 7 becomes "7--" and shows "7.--"; 1234 shows "1.23",
    // its later digits dropped.
    while (digits.size() < 3)
        digits += QLatin1Char(FirmwareTexts::MissingDigit);
    return digits.left(1) + QLatin1Char('.') + digits.mid(1, 2);
}

QString ReadVersionText(const QString& path, std::uint32_t offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An offset at or past the end has nothing to read.
    if (file.size() <= qint64(offset))
        return QString::fromLatin1(FirmwareTexts::UnknownVersion);
    if (!file.seek(offset))
        return {};
    const QByteArray bytes = file.read(4);
    std::uint32_t value = 0;
    // Little-endian; when fewer than four bytes come back the high bytes stay zero.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return VersionText(value);
}

std::int32_t PackDosDateTime(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // The packed year holds 1980 to 2107 only; another would show as a wrong date.
    if (!local.isValid() || d.year() < 1980 || d.year() > 2107)
        return NoDosDateTime;
    // E.g. 2024-03-15 packs as 44<<9 | 3<<5 | 15 = 22639.
    const std::uint32_t date =
        std::uint32_t(d.year() - 1980) << 9 | std::uint32_t(d.month()) << 5 | std::uint32_t(d.day());
    // E.g. 13:45:31 packs as 13<<11 | 45<<5 | 15 = 28079; odd seconds round down to even.
    const std::uint32_t time =
        std::uint32_t(t.hour()) << 11 | std::uint32_t(t.minute()) << 5 | std::uint32_t(t.second() / 2);
    // From 2044 on the top bit is set and the result is negative, but it never equals -1, as that
    // would need month 15.
    return static_cast<std::int32_t>(date << 16 | time);
}

QDateTime UnpackDosDateTime(std::int32_t packed)
{
    if (packed == NoDosDateTime)
        return {};
    const auto value = static_cast<std::uint32_t>(packed);
    const std::uint32_t date = value >> 16;
    const std::uint32_t time = value & 0xFFFF;
    // Fields are masked out; a month of 0 or 13 to 15, or a day of 0, gives an invalid date.
    const QDate d(int(date >> 9) + 1980, int(date >> 5 & 0x0F), int(date & 0x1F));
    const QTime t(int(time >> 11), int(time >> 5 & 0x3F), int(time & 0x1F) * 2);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

std::int32_t FileDosDateTime(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return NoDosDateTime;
    // Converted to local time, the form PackDosDateTime expects.
    return PackDosDateTime(info.lastModified().toLocalTime());
}

QString DosDateText(std::int32_t packed)
{
    const QDateTime when = UnpackDosDateTime(packed);
    return when.isValid() ? QLocale().toString(when.date(), QLocale::ShortFormat) : QString();
}

QString DosTimeText(std::int32_t packed)
{
    const QDateTime when = UnpackDosDateTime(packed);
    return when.isValid() ? QLocale().toString(when.time(), QLocale::LongFormat) : QString();
}

} // namespace kfm
