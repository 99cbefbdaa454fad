/*
 * Tests ProgramVersion: up to four dot-separated parts, each from 0 to 65535. parse pads missing
 * parts with zeros and refuses any other form. The comparison operators order versions part by
 * part as numbers, so the padded and full forms compare equal.
 */
#include "update/ProgramVersion.h"

#include <QTest>

using namespace kfm;

class TestProgramVersion : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("four parts") << "1.2.3.4"
                                    << "1.2.3.4";
        // Missing trailing parts become 0, so 2.5 is 2.5.0.0.
        QTest::newRow("fewer parts are padded") << "2.5"
                                                << "2.5.0.0";
        QTest::newRow("one part") << "7"
                                  << "7.0.0.0";
        // 65535 is the largest 16-bit part; 65536, two rows below, is refused.
        QTest::newRow("largest part") << "65535.0.0.1"
                                      << "65535.0.0.1";
        // Leading zeros are dropped in the number, so 01.002 prints as 1.2.
        QTest::newRow("leading zeros") << "01.002.0.0"
                                       << "1.2.0.0";
        QTest::newRow("part too large") << "65536.0.0.0"
                                        << "";
        QTest::newRow("five parts") << "1.2.3.4.5"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("empty part") << "1..2"
                                    << "";
        QTest::newRow("trailing dot") << "1.2."
                                      << "";
        // Only ASCII digits are accepted: a sign, a blank, a letter or another script's digits
        // refuses the whole text.
        QTest::newRow("sign") << "+1.2"
                              << "";
        QTest::newRow("minus") << "1.-2"
                               << "";
        QTest::newRow("blank") << "1. 2"
                               << "";
        QTest::newRow("letters") << "1.2b"
                                 << "";
        QTest::newRow("arabic digits") << QString::fromUtf8("١.٢") << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto version = ProgramVersion::parse(text);
        // A refused parse gives an empty optional, compared as the empty expected text.
        QCOMPARE(version ? version->toString() : QString(), expected);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // sign of a - b
        // As text, 1.10 would sort before 1.9; as numbers, 10 is greater than 9.
        QTest::newRow("numbers, not text") << "1.10.0.0"
                                           << "1.9.0.0" << 1;
        QTest::newRow("last part") << "1.0.0.2"
                                   << "1.0.0.10" << -1;
        // The first part that differs decides, whatever the later parts hold.
        QTest::newRow("first part wins") << "2.0.0.0"
                                         << "1.65535.65535.65535" << 1;
        QTest::newRow("padding is equal") << "1.2"
                                          << "1.2.0.0" << 0;
        QTest::newRow("older") << "0.9.9.9"
                               << "1.0.0.0" << -1;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Every compare row holds valid versions, so these optionals are never empty.
        const ProgramVersion va = *ProgramVersion::parse(a);
        const ProgramVersion vb = *ProgramVersion::parse(b);
        // All three operators are checked against one sign, so they must agree with each other.
        QCOMPARE(va < vb, order < 0);
        QCOMPARE(va == vb, order == 0);
        QCOMPARE(va > vb, order > 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "TestProgramVersion.moc"
