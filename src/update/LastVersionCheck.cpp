#include "LastVersionCheck.h"

namespace kfm::LastVersionCheck {

QString Format(const QLocale& locale)
{
    // A two-digit year ("yy" alone, not part of "yyyy") becomes a four-digit one. By hand: a regular
    // expression here maps PCRE at every start.
    const QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    QString fourDigits;
    for (qsizetype i = 0; i < format.size();) {
        qsizetype run = 1;
        while (format.at(i) == u'y' && i + run < format.size() && format.at(i + run) == u'y')
            ++run;
        fourDigits += format.at(i) == u'y' && run == 2 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return fourDigits;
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
