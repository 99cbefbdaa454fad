/*
 * Tests the 16-bit flag helpers (set, clear and test a mask on a std::uint16_t, plus the BitValues
 * table) and SplitColonFields, which turns colon-separated text into four fields in every row
 * here.
 */
#include "shell/WordBits.h"

#include <QTest>

using namespace kfm;

class TestWordBits : public QObject
{
    Q_OBJECT

private slots:
    void bitOperations()
    {
        std::uint16_t w = 0;
        // 65 is bits 64 and 1, so clearing 1 leaves 64.
        SetWordBits(w, 65);
        QCOMPARE(w, std::uint16_t(65));
        ClearWordBits(w, 1);
        QCOMPARE(w, std::uint16_t(64));
        // True only when every bit of the mask is set. 66 needs the bit worth 2, which 65 lacks.
        // An empty mask counts as set.
        QVERIFY(WordBitsSet(65, 64));
        QVERIFY(!WordBitsSet(65, 66));
        QVERIFY(WordBitsSet(0, 0));
        QCOMPARE(BitValues[15], std::uint16_t(32768));
    }

    void splitColonFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // Missing fields are filled with empty strings up to four.
        QTest::newRow("two") << "a:b" << QStringList{"a", "b", "", ""};
        QTest::newRow("leading colons") << "::x" << QStringList{"", "", "x", ""};
        QTest::newRow("empty") << "" << QStringList{"", "", "", ""};
        QTest::newRow("index line") << "d:name.kfwf:3:4" << QStringList{"d", "name.kfwf", "3", "4"};
        // Blanks around a field are kept, not trimmed.
        QTest::newRow("blanks kept") << " a : b" << QStringList{" a ", " b", "", ""};
        // More than three colons: the rest stays in the last field instead of running past it.
        QTest::newRow("extra colons") << "a:b:c:d:e:f" << QStringList{"a", "b", "c", "d:e:f"};
    }
    void splitColonFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitColonFields(text), fields);
    }
};

QTEST_GUILESS_MAIN(TestWordBits)
#include "TestWordBits.moc"
