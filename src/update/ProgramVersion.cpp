/*
 * Turns dotted version text into four numbers and back, accepting nothing but plain digits and
 * dots.
 */
#include "ProgramVersion.h"

#include <QList>

namespace kfm {

std::optional<ProgramVersion> ProgramVersion::parse(QStringView text)
{
    // split keeps empty pieces, so "1..2" or "1.2." fails at the empty-number test below; "1.2"
    // fills parts 0 and 1, leaves 2 and 3 at 0 and prints as 1.2.0.0.
    const QList<QStringView> numbers = text.split(QLatin1Char('.'));
    if (numbers.isEmpty() || numbers.size() > 4)
        return std::nullopt;
    ProgramVersion version;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QStringView number = numbers[i];
        // toUInt alone would take blanks and a sign.
        if (number.isEmpty() || number.size() > 5)
            return std::nullopt;
        for (const QChar c : number)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const uint value = number.toUInt();
        // Five digits can still exceed 65535, as "99999" does, so the value is checked after the
        // length.
        if (value > 65535)
            return std::nullopt;
        version.parts[static_cast<std::size_t>(i)] = value;
    }
    return version;
}

QString ProgramVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

} // namespace kfm
