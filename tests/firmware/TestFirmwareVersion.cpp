/*
 * Checks the version text read from firmware files and the packing of file times into the DOS
 * date-time form. Each versionFromFile row writes a file of the given size, filled with 0x11, and
 * puts the given bytes at the board's VersionOffset, so short files, partly present versions and
 * erased slots all go through ReadVersionText.
 */
#include "firmware/BoardTables.h"
#include "firmware/FirmwareVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

class TestFirmwareVersion : public QObject
{
    Q_OBJECT

private slots:
    // VersionText shows the first three decimal digits as "d.dd" and fills missing ones with "-":
    // 1234 gives "1.23", 42 gives "4.2-" and 0 gives "0.--".
    void versionText_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("three digits") << 123u << "1.23";
        QTest::newRow("four digits cut") << 1234u << "1.23";
        QTest::newRow("largest") << 4294967295u << "4.29";
        QTest::newRow("two digits") << 42u << "4.2-";
        QTest::newRow("one digit") << 5u << "5.--";
        QTest::newRow("zero") << 0u << "0.--";
        QTest::newRow("hundred") << 100u << "1.00";
    }
    void versionText()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(VersionText(value), text);
    }

    void versionFromFile_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("atOffset");
        QTest::addColumn<QString>("text");
        const QByteArray v123("\x7B\x00\x00\x00", 4);
        // Four 0xFF bytes read as 4294967295, whose first three digits give "4.29".
        QTest::newRow("erased slot") << int(stKelvorIn) << 60000 << QByteArray(4, '\xFF') << "4.29";
        // 48896 is Kelvor-In's VersionOffset, so the file ends where the version would start and
        // holds none.
        QTest::newRow("exactly VersionOffset bytes") << int(stKelvorIn) << 48896 << QByteArray() << "X.XX";
        // Only the lowest version byte is in the file; the missing ones count as zero, so 123
        // gives "1.23".
        QTest::newRow("one byte past, rest zero") << int(stKelvorIn) << 48897 << QByteArray("\x7B") << "1.23";
        QTest::newRow("shorter") << int(stKelvorOut) << 100 << QByteArray() << "X.XX";
        // 120 KiB reaches past the offset 114432 named in the row; the four bytes, low first, make
        // 1234, cut to "1.23".
        QTest::newRow("Kelvor-140 at 114432")
            << int(stKelvor140) << 120 * 1024 << QByteArray("\xD2\x04\x00\x00", 4) << "1.23";
        QTest::newRow("Kelvor-140 too short for its offset") << int(stKelvor140) << 60000 << QByteArray() << "X.XX";
    }
    void versionFromFile()
    {
        QFETCH(int, board);
        QFETCH(int, size);
        QFETCH(QByteArray, atOffset);
        QFETCH(QString, text);
        const std::uint32_t offset = BoardDefs[std::size_t(board)].VersionOffset;
        QByteArray bytes(size, '\x11');
        // Noise next to the version slot: a read at the wrong place shows a different number.
        for (qsizetype i = offset; i < bytes.size() && i < offset + 4; ++i)
            bytes[i] = i - offset < atOffset.size() ? atOffset[i - offset] : '\0';
        QTemporaryDir dir;
        const QString path = dir.filePath("fw.kfwf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(ReadVersionText(path, offset), text);
    }

    // A file that can't be opened gives an empty text, unlike the "X.XX" of a file too short.
    void missingFileHasNoVersion() { QCOMPARE(ReadVersionText("/nonexistent/fw.kfwf", 48896), QString()); }

    void dosDateTimePacking()
    {
        const QDateTime when(QDate(2024, 3, 17), QTime(14, 35, 59));
        const std::int32_t packed = PackDosDateTime(when);
        const auto bits = static_cast<std::uint32_t>(packed);
        QCOMPARE(bits >> 25, 44u);         // 2024 - 1980
        QCOMPARE(bits >> 21 & 0xFu, 3u);   // March
        QCOMPARE(bits >> 16 & 0x1Fu, 17u); // day
        QCOMPARE(bits >> 11 & 0x1Fu, 14u); // hours
        QCOMPARE(bits >> 5 & 0x3Fu, 35u);  // minutes
        QCOMPARE(bits & 0x1Fu, 29u);       // seconds / 2
        // The packed form keeps seconds in 2-second steps, so 59 comes back as 58.
        QCOMPARE(UnpackDosDateTime(packed), QDateTime(QDate(2024, 3, 17), QTime(14, 35, 58)));
        // NoDosDateTime unpacks to an invalid time, and its date and time texts are empty.
        QVERIFY(!UnpackDosDateTime(NoDosDateTime).isValid());
        QCOMPARE(DosDateText(NoDosDateTime), QString());
        QCOMPARE(DosTimeText(NoDosDateTime), QString());
        // Outside the years the packed form holds there is no date to show, rather than a wrong one.
        QCOMPARE(PackDosDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), NoDosDateTime);
        // The year field counts seven bits from 1980, so 2107 is the last year it holds.
        QCOMPARE(PackDosDateTime(QDateTime(QDate(2108, 1, 1), QTime(0, 0))), NoDosDateTime);
        QVERIFY(PackDosDateTime(QDateTime(QDate(2107, 12, 31), QTime(23, 59))) != NoDosDateTime);
        QCOMPARE(FileDosDateTime("/nonexistent/file"), NoDosDateTime);
    }
};

// QTEST_APPLESS_MAIN runs the slots without any application object.
QTEST_APPLESS_MAIN(TestFirmwareVersion)
#include "TestFirmwareVersion.moc"
