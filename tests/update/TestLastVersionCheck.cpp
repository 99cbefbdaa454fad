/*
 * Tests LastVersionCheck, which stores the time of the last version check as locale-formatted text
 * and reads it back. The first test round-trips one moment through several locales, including ones
 * with their own digits. The second checks CheckedRecently under the German locale. It is true in
 * these rows only for a readable stored day that is today or later, with always-check off. It is
 * false for text it cannot read.
 */
#include "update/LastVersionCheck.h"

#include <QTest>

using namespace kfm;

class TestLastVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void storedTimeReadsBackToTheSameDay_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ar_EG", "fa_IR", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void storedTimeReadsBackToTheSameDay()
    {
        QFETCH(QString, locale);
        QLocale l(locale);
        // Without group separators the year is written as 2026 in every locale, rather than split
        // into groups.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        const QDateTime when(QDate(2026, 12, 13), QTime(21, 7));
        const QString text = LastVersionCheck::Text(when, l);
        // The time is kept to the minute, so only hour and minute are compared.
        QVERIFY2(text.contains(l.toString(2026)), qPrintable(text)); // four digits, in the locale's own
        const auto read = LastVersionCheck::Read(text, l);
        QVERIFY2(read.has_value(), qPrintable(text));
        QCOMPARE(read->date(), when.date());
        QCOMPARE(read->time().hour(), 21);
        QCOMPARE(read->time().minute(), 7);
    }

    void recentCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("recent");
        const QLocale l("de_DE");
        const QDate today(2026, 12, 13);
        // Formats a day at 08:00 in the same German locale that recentCheck passes.
        const auto at = [&](QDate d) { return LastVersionCheck::Text(QDateTime(d, QTime(8, 0)), l); };
        QTest::newRow("today") << at(today) << false << true;
        QTest::newRow("today, always check") << at(today) << true << false;
        QTest::newRow("yesterday") << at(today.addDays(-1)) << false << false;
        QTest::newRow("a year ago today") << at(today.addYears(-1)) << false << false;
        QTest::newRow("tomorrow (clock set back)") << at(today.addDays(1)) << false << true;
        // Nothing stored counts as never checked.
        QTest::newRow("nothing stored") << "" << false << false;
        QTest::newRow("another format") << "12/13/2026 08:00 AM" << false << false;
        QTest::newRow("not a date") << "gestern" << false << false;
        // ISO text is read as well, whatever the locale.
        QTest::newRow("ISO") << "2026-12-13T07:00:00" << false << true;
        // A two-digit year is refused rather than guessed.
        QTest::newRow("two-digit year of the short format") << "13.12.26, 08:00" << false << false;
    }
    void recentCheck()
    {
        QFETCH(QString, stored);
        QFETCH(bool, always);
        QFETCH(bool, recent);
        QCOMPARE(LastVersionCheck::CheckedRecently(stored, always, QDate(2026, 12, 13), QLocale("de_DE")), recent);
    }
};

QTEST_GUILESS_MAIN(TestLastVersionCheck)
#include "TestLastVersionCheck.moc"
