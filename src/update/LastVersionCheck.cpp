#include "LastVersionCheck.h"

#include <QRegularExpression>

namespace kfm::LastVersionCheck {

QString Format(const QLocale& locale)
{
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    static const QRegularExpression TwoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(TwoDigitYear, QStringLiteral("yyyy"));
}

QString Text(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when, Format(locale));
}

std::optional<QDateTime> Read(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Our own format first; then what an earlier version or another tool may have stored.
    for (const QString& format :
         {Format(locale), locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat)}) {
        const QDateTime when = locale.toDateTime(trimmed, format);
        if (when.isValid())
            return when;
    }
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

bool CheckedRecently(const QString& stored, bool alwaysCheck, const QDate& today, const QLocale& locale)
{
    if (stored.isEmpty() || alwaysCheck)
        return false;
    const std::optional<QDateTime> when = Read(stored, locale);
    return when && when->date() >= today;
}

} // namespace kfm::LastVersionCheck
