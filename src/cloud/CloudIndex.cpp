/*
 * Turns index entries into the index file's text and back. Times become local day counts in a
 * fixed number form, and each entry is one "kind:name:remote:local" line joined by CR LF. Writing
 * uses Windows-1252 when a round trip keeps every name, else UTF-8. Parsing skips lines of any
 * other kind and then runs AssignFolders, so every file entry knows the folder its copy lands in.
 */
#include "CloudIndex.h"

#include "CloudTexts.h"
#include "setup/TextCodec.h"
#include "shell/FileWrite.h"
#include "shell/WordBits.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace kfm {

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

} // namespace

void tFileIndxData::append(tFileDataDropBox entry)
{
    // Fills the empty closing entry and then adds a new one, so the closing entry stays last:
    // [closing] becomes [A, closing].
    FileRecord.last() = std::move(entry);
    FileRecord.append(tFileDataDropBox{});
}

namespace CloudIndex {

double DayCount(const QDateTime& time)
{
    if (!time.isValid())
        return 0;
    // Asking the time zone for every file of a large listing costs more than the whole comparison; its
    // offset only changes on a quarter hour, so the last one found is kept per quarter hour.
    thread_local qint64 cachedQuarter = std::numeric_limits<qint64>::min();
    thread_local qint64 cachedOffsetMs = 0;
    const qint64 utcMs = time.toMSecsSinceEpoch();
    // Rounds down for negative times too, so utcMs = -1 falls in quarter -1, not quarter 0, and
    // keeps the offset cache right before 1970.
    const qint64 quarter = utcMs >= 0 ? utcMs / 900000 : (utcMs - 899999) / 900000;
    if (quarter != cachedQuarter) {
        // offsetFromUtc is in seconds. It is taken at this instant's local time, so summer and
        // winter offsets both apply.
        cachedOffsetMs = qint64(time.toLocalTime().offsetFromUtc()) * 1000;
        cachedQuarter = quarter;
    }
    static const qint64 dayZeroMs = QDateTime(DayZero, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // A local midnight on 1899-12-31 gives 1.0, and noon of that day gives 1.5.
    return double(utcMs + cachedOffsetMs - dayZeroMs) / MsPerDay;
}

QDateTime FromDayCount(double days)
{
    const qint64 ms = std::llround(days * MsPerDay);
    // Rounds the whole days down, so the rest of the day is never negative: ms = -1 gives whole =
    // -1 and 23:59:59.999 on 1899-12-29.
    const qint64 whole = ms >= 0 ? ms / qint64(MsPerDay) : -((-ms + qint64(MsPerDay) - 1) / qint64(MsPerDay));
    return QDateTime(DayZero.addDays(whole), QTime::fromMSecsSinceStartOfDay(int(ms - whole * qint64(MsPerDay))));
}

bool SameMillisecond(double a, double b)
{
    return std::llround(a * MsPerDay) == std::llround(b * MsPerDay);
}

QString Number(double value)
{
    // Infinite and NaN values are written as zero, so they read back as 0, which means "none".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral(" 0.00000000000000E+0000");
    const QString scientific = QString::number(std::fabs(value), 'E', 14); // "4.30601234567890E+04"
    const qsizetype e = scientific.indexOf(u'E');
    const int exponent = scientific.mid(e + 1).toInt();
    // 43060.123456789 gives "4.30601234567890E+04", whose exponent 4 is padded to "
    // 4.30601234567890E+0004".
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + scientific.left(e) + u'E' +
           (exponent < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(std::abs(exponent), 4, 10, QLatin1Char('0'));
}

double ReadNumber(const QString& text, bool* ok)
{
    // The index's own form (" 4.30601234567890E+0004") through from_chars, which rounds as exactly as
    // QLocale and costs a fraction of it on an index of many thousand lines; anything else as before.
    const QStringView trimmed = QStringView(text).trimmed();
    std::array<char, 64> ascii;
    // Text of 64 characters or more, or text with any non-ASCII character, goes to QLocale
    // instead.
    if (trimmed.size() < qsizetype(ascii.size())) {
        bool plain = true;
        for (qsizetype i = 0; plain && i < trimmed.size(); ++i) {
            plain = trimmed[i].unicode() < 0x80;
            ascii[size_t(i)] = char(trimmed[i].unicode());
        }
        double value = 0;
        const char* end = ascii.data() + trimmed.size();
        if (plain) {
            // The whole text must be consumed. A number followed by anything else falls through to
            // QLocale.
            if (const auto [stop, error] = std::from_chars(ascii.data(), end, value);
                error == std::errc() && stop == end) {
                if (ok)
                    *ok = true;
                return value;
            }
        }
    }
    return QLocale::c().toDouble(trimmed, ok);
}

QStringList Lines(const tFileIndxData& list)
{
    QStringList lines;
    for (const tFileDataDropBox& entry : list.FileRecord)
        lines.append(entry.DirFile + u':' + entry.FileName + u':' + Number(entry.RemoteIndx) + u':' +
                     Number(entry.LocalIndx));
    return lines;
}

Expected<tFileIndxData> ParseFileIndxData(const QStringList& lines)
{
    tFileIndxData view;
    view.FileRecord.reserve(lines.size() + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = SplitColonFields(lines.at(i));
        // The closing line and foreign lines make no entry.
        if (fields.at(0) != texts::Dir && fields.at(0) != texts::File)
            continue;
        tFileDataDropBox entry;
        entry.DirFile = fields.at(0);
        entry.FileName = fields.at(1);
        bool ok = true;
        // An empty time field leaves 0, meaning no time.
        if (!fields.at(2).trimmed().isEmpty())
            entry.RemoteIndx = ReadNumber(fields.at(2), &ok);
        if (ok && !fields.at(3).trimmed().isEmpty())
            entry.LocalIndx = ReadNumber(fields.at(3), &ok);
        if (!ok)
            return Unexpected(QStringLiteral("line %1 holds a time that is not a number").arg(i + 1));
        view.append(std::move(entry));
    }
    view.FileRecord.removeLast(); // the spare entry: one entry per line read
    AssignFolders(view);
    return view;
}

void AssignFolders(tFileIndxData& list)
{
    QString folder;
    for (qsizetype i = 0; i < list.FileRecord.size(); ++i) {
        tFileDataDropBox& entry = list.FileRecord[i];
        // Folder lines get no Folder of their own. The first entry stands for the top folder and
        // sets none, so for "Dir top, File a, Dir X, File b", a gets "" and b gets "X".
        if (entry.DirFile == texts::Dir) {
            entry.Folder.clear();
            if (i > 0)
                folder = entry.FileName;
        } else {
            entry.Folder = folder;
        }
    }
}

Expected<std::optional<QStringList>> ReadIndexFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is no error, only no lines.
    if (!info.exists())
        return std::optional<QStringList>();
    QFile file(path);
    // A path that names a folder ends here with the error text.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return Unexpected(file.errorString());
    TextEncoding encoding = TextEncoding::Ansi1252;
    const QString text = DecodeText(file.readAll(), encoding);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The CR LF after the last line leaves an empty piece, which is dropped so it is not read as a
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return std::optional<QStringList>(std::move(lines));
}

QByteArray IndexBytes(const tFileIndxData& list)
{
    const QString text = Lines(list).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The code page, as older installations wrote and read it, while every name fits; else UTF-8 behind
    // its mark, so that no name comes back as another and is fetched again on every run.
    QByteArray bytes = EncodeText(text, TextEncoding::Ansi1252);
    TextEncoding encoding = TextEncoding::Ansi1252;
    // The text is decoded again. Any name that Windows-1252 changes makes the whole file UTF-8.
    if (DecodeText(bytes, encoding) != text)
        bytes = EncodeText(text, TextEncoding::Utf8);
    return bytes;
}

Expected<> WriteIndxFile(const QString& path, const tFileIndxData& list)
{
    // The whole byte image is built first and then handed over in one write.
    return WriteFileWhole(path, IndexBytes(list));
}

} // namespace CloudIndex

} // namespace kfm
