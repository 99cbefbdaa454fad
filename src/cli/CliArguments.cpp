/*
 * Turns command-line text into program values: a board name into its tSystem, a slot list into a
 * bitset of marks that ApplySlotMarks writes into the setup, raw argument bytes into a message
 * when the file-name encoding cannot carry them, and a multi-line message into one line.
 */
#include "CliArguments.h"

#include "CliTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kfm {

std::optional<tSystem> BoardFromArgument(const QString& argument)
{
    for (int b = 0; b < SystemCount; ++b) {
        if (argument.compare(CliTexts::BoardArguments[std::size_t(b)], Qt::CaseInsensitive) == 0)
            return tSystem(b);
    }
    return std::nullopt;
}

SlotMarksResult ParseSlotMarks(const QString& list)
{
    SlotMarksResult result;
    const QString trimmed = list.trimmed();
    // Every failure returns the marks cleared together with the message, so a caller gets either a
    // full reading or none.
    auto fail = [&](const QString& why) {
        result.marks.reset();
        result.error = CliTexts::BadMarkList(list, why);
        return result;
    };
    if (trimmed.isEmpty())
        return fail(CliTexts::EmptyMarkList);
    if (trimmed.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        result.marks.set();
        return result;
    }
    // "none" returns empty marks and no error, which counts as a valid reading.
    if (trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return result;

    // One item is a number, or two numbers joined by a hyphen, each of one to nine digits, so
    // toInt always fits it into an int; spaces are allowed around them. An empty item, as between
    // the commas of "1,,2", does not match.
    static const QRegularExpression item(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    for (const QString& part : trimmed.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        if (!match.hasMatch())
            return fail(CliTexts::NotASlot(part.trimmed()));
        const int first = match.captured(1).toInt();
        const int last = match.hasCaptured(2) ? match.captured(2).toInt() : first;
        for (const int slot : {first, last}) {
            if (slot >= ParameterSlotCount)
                return fail(CliTexts::SlotOutOfRange(QString::number(slot)));
        }
        // Both ends pass the range check first, so an item such as "5-3" is rejected only here, as
        // backward.
        if (last < first)
            return fail(CliTexts::BackwardRange(part.trimmed()));
        // Each range is set inclusively: "0-2,63" marks 0, 1, 2 and 63, and overlapping items set
        // the same mark again without harm.
        for (int slot = first; slot <= last; ++slot)
            result.marks.set(std::size_t(slot));
    }
    return result;
}

void ApplySlotMarks(SetupData& data, const SlotMarks& marks)
{
    for (auto& p : data.ParmSettings)
        p.IOUpdate = false;
    SetAllIOUpdate(data, false);
    for (int slot = 0; slot < ParameterSlotCount; ++slot)
        if (marks.test(std::size_t(slot)))
            *ParameterSlotFlag(data, slot) = true;
}

QString UnrepresentableArgument(const QList<QByteArray>& arguments)
{
    // Index 0, the program's own name, is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& bytes = arguments[i];
        if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
            continue;
        // Shown byte for byte, since the text form is exactly what went wrong.
        QString shown;
        for (const char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            // Bytes from space to tilde stay as they are, and every other byte becomes a lowercase
            // \xNN, so byte 0xE9 shows as \xe9.
            shown += b >= 0x20 && b < 0x7F ? QString(QLatin1Char(byte))
                                           : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        }
        return CliTexts::NotInFileNameEncoding(shown);
    }
    return {};
}

QString OneLine(const QString& message)
{
    QStringList parts;
    for (const QString& part : message.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        const QString piece = part.trimmed();
        if (!piece.isEmpty())
            parts.append(piece);
    }
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        static const QRegularExpression closed(QStringLiteral("[.!?:;]$"));
        if (!parts[i].contains(closed))
            parts[i] += QLatin1Char('.');
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace kfm
