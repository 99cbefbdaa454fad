/*
 * Tests the free functions in StickQueries that pick a stick from a StickList: the first one
 * listed, the first one with media, and one found by its volume label. It also tests DriverLetter
 * and DriverNumber, which convert between a single drive bit or letter and its position. Stick
 * lists are written as compact text and expanded by sticksFrom, and expected roots are written as
 * one-letter keys that rootOf expands.
 */
#include "usb/StickQueries.h"

#include <QTest>

using namespace kfm;

namespace {

// "E:DATA:1" -> root E, label DATA, size 1; a list is separated by spaces.
StickList sticksFrom(const QString& text)
{
    // Each item must have three colon-separated fields, because f.at(2) is read without a check.
    // Every stick is given FAT32. For example, "E::0" gives root /media/E, no label and size 0,
    // which these tests treat as a drive without media.
    StickList sticks;
    for (const QString& item : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(':');
        sticks.append({"/media/" + f.at(0), f.at(1), "FAT32", f.at(2).toLongLong()});
    }
    return sticks;
}

QString rootOf(const QString& key)
{
    // An empty key stands for "none found" and becomes an empty QString, which is what the
    // functions return when nothing matches.
    return key.isEmpty() ? QString() : "/media/" + key;
}

} // namespace

class TestStickQueries : public QObject
{
    Q_OBJECT

private slots:
    // GetDiskDriveChar takes the first stick listed, whatever its size. GetFirstDiskDrive skips
    // sticks of size 0. So "E::0 F:DATA:9" gives E for the first and F for the second.
    void firstDrives_data()
    {
        QTest::addColumn<QString>("sticks");
        QTest::addColumn<QString>("anyFirst");
        QTest::addColumn<QString>("mediaFirst");
        QTest::newRow("none") << ""
                              << ""
                              << "";
        QTest::newRow("one with media") << "E:DATA:9"
                                        << "E"
                                        << "E";
        QTest::newRow("first without media") << "E::0 F:DATA:9"
                                             << "E"
                                             << "F";
        QTest::newRow("none with media") << "E::0 F::0"
                                         << "E"
                                         << "";
    }
    void firstDrives()
    {
        QFETCH(QString, sticks);
        QFETCH(QString, anyFirst);
        QFETCH(QString, mediaFirst);
        QCOMPARE(GetDiskDriveChar(sticksFrom(sticks)), rootOf(anyFirst));
        QCOMPARE(GetFirstDiskDrive(sticksFrom(sticks)), rootOf(mediaFirst));
    }

    // Labels must match exactly, including case. When several sticks share a label, the last one
    // that matches is returned, so F wins over E and G does not count.
    void byVolumeName_data()
    {
        QTest::addColumn<QString>("sticks");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("found");
        QTest::newRow("match") << "E:DATA:9 F:KELVOR:9"
                               << "KELVOR"
                               << "F";
        QTest::newRow("two of the same label: the later") << "E:DATA:9 F:DATA:9 G:X:9"
                                                          << "DATA"
                                                          << "F";
        QTest::newRow("case counts") << "E:DATA:9"
                                     << "data"
                                     << "";
        QTest::newRow("none") << "E:DATA:9"
                              << "OTHER"
                              << "";
        QTest::newRow("empty list") << ""
                                    << "DATA"
                                    << "";
    }
    void byVolumeName()
    {
        QFETCH(QString, sticks);
        QFETCH(QString, label);
        QFETCH(QString, found);
        QCOMPARE(FindDiskDriveByVolumeName(sticksFrom(sticks), label), rootOf(found));
    }

    // Only a mask with exactly one bit set, from 0 to 25, yields a letter. A mask of 0, bit 26, or
    // 6 (bits 1 and 2 together) gives an empty string.
    void driveLetters_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QString>("letter");
        QTest::newRow("bit 0") << 1u << "A:";
        QTest::newRow("bit 1") << 2u << "B:";
        QTest::newRow("bit 2") << 4u << "C:";
        QTest::newRow("bit 25") << (1u << 25) << "Z:";
        QTest::newRow("bit 26") << (1u << 26) << "";
        QTest::newRow("zero") << 0u << "";
        QTest::newRow("two bits") << 6u << "";
    }
    void driveLetters()
    {
        QFETCH(quint32, mask);
        QFETCH(QString, letter);
        QCOMPARE(DriverLetter(mask), letter);
    }

    // The inverse of the bit position: the letter A is 0 and Z is 25.
    void driveNumbers()
    {
        QCOMPARE(DriverNumber(u'A'), quint16(0));
        QCOMPARE(DriverNumber(u'C'), quint16(2));
        QCOMPARE(DriverNumber(u'Z'), quint16(25));
    }
};

QTEST_GUILESS_MAIN(TestStickQueries)
#include "TestStickQueries.moc"
