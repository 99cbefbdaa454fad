#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace kfm::LastVersionCheck {

// The stored time of the last check is text in the user's short date and time format, but with the
// year in four digits: a two-digit year reads back as 19xx, which would make every check look old.
QString Format(const QLocale& locale = QLocale());
QString Text(const QDateTime& when, const QLocale& locale = QLocale());
// The stored text as a time; nullopt when it cannot be read (the user's format changed since).
std::optional<QDateTime> Read(const QString& text, const QLocale& locale = QLocale());

// The about box's recent-check test: a last check is stored and readable, the always-check setting is
// off, and the check's day is not before `today`. A value that cannot be read counts as no check yet.
bool CheckedRecently(const QString& stored, bool alwaysCheck, const QDate& today, const QLocale& locale = QLocale());

} // namespace kfm::LastVersionCheck
