/*
 * Checks the index file's parts on their own: the fixed-width number form of its times, the day
 * count those numbers hold, reading and writing the lines, and the block content hash. Number and
 * ReadNumber must round-trip to the millisecond and answer as the C locale's parser does, whatever
 * the default locale. ParseFileIndxData turns lines into records, gives each file the folder of
 * the Dir line above it and names the first bad line. WriteIndxFile ends with a closing line that
 * yields no record, and uses the code page unless some name does not fit.
 */
#include "cloud/CloudContentHash.h"
#include "cloud/CloudIndex.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

class TestCloudIndex : public QObject
{
    Q_OBJECT

private slots:
    void numberForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Each text is 23 characters long: a sign place (a space when positive), 15 significant
        // digits and a signed four-digit exponent.
        QTest::newRow("zero") << 0.0 << " 0.00000000000000E+0000";
        QTest::newRow("a store time") << 43060.1234567890 << " 4.30601234567890E+0004";
        QTest::newRow("negative") << -1.5 << "-1.50000000000000E+0000";
        QTest::newRow("small") << 0.000123 << " 1.23000000000000E-0004";
        // Digits beyond the fifteenth are rounded away.
        QTest::newRow("rounded to 15 digits") << 46000.123456789012345 << " 4.60001234567890E+0004";
    }
    void numberForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CloudIndex::Number(value), text);
        QCOMPARE(CloudIndex::Number(value).size(), 23);
        bool ok = false;
        // Compared to the millisecond rather than exactly, since 15 digits need not give back the
        // very same double.
        QVERIFY(CloudIndex::SameMillisecond(CloudIndex::ReadNumber(text, &ok), value));
        QVERIFY(ok);
    }

    // The quick reading of the index's numbers answers as the locale's parser always did.
    void readsNumbersAsTheLocaleParser_data()
    {
        QTest::addColumn<QString>("text");
        // Good numbers, padding, an explicit plus, an overflow, a comma, trailing junk, empty and
        // blank text and a hex form; each must be answered as the C locale answers it.
        for (const char* text :
             {" 4.30601234567890E+0004", "-1.50000000000000E-0003", " 0.00000000000000E+0000", "  12  ", "+1.0E+0000",
              "1e400", "4,5", "4.5x", "", " ", "abc", "0x10", "1.7976931348623157E+0308"})
            QTest::newRow(text) << QString::fromLatin1(text);
        QTest::newRow("not ASCII") << QStringLiteral("4.5\u00e9");
    }
    void readsNumbersAsTheLocaleParser()
    {
        QFETCH(QString, text);
        bool ok = false;
        bool expectedOk = false;
        const double value = CloudIndex::ReadNumber(text, &ok);
        // The reference trims first, so ReadNumber has to accept surrounding spaces just as the
        // trimmed text would be read.
        const double expected = QLocale::c().toDouble(text.trimmed(), &expectedOk);
        QCOMPARE(ok, expectedOk);
        // Values are compared only when the read succeeds, since a failed read's value is not
        // checked.
        if (ok)
            QCOMPARE(value, expected);
    }

    void anotherLocaleWritesAndReadsTheSame()
    {
        const QLocale saved;
        // A German default locale uses a comma as its decimal sign; Number and ReadNumber must
        // ignore it and keep a point.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString written = CloudIndex::Number(46001.5);
        bool ok = false;
        const double read = CloudIndex::ReadNumber(" 4.60015000000000E+0004", &ok);
        // Restored before any check runs, because a failing QCOMPARE returns early and would
        // otherwise leave the locale set for later tests.
        QLocale::setDefault(saved);
        QCOMPARE(written, QStringLiteral(" 4.60015000000000E+0004"));
        QVERIFY(ok);
        QCOMPARE(read, 46001.5);
    }

    void aDateTimeComesBackToTheMillisecond()
    {
        // The last millisecond of a day: the round trip must neither roll into the next day nor
        // drop the milliseconds.
        const QDateTime t(QDate(2026, 11, 30), QTime(23, 59, 58, 999));
        bool ok = false;
        const double back = CloudIndex::ReadNumber(CloudIndex::Number(CloudIndex::DayCount(t)), &ok);
        QVERIFY(ok);
        QCOMPARE(CloudIndex::FromDayCount(back), t);
        // Times one millisecond apart must not count as the same.
        QVERIFY(!CloudIndex::SameMillisecond(CloudIndex::DayCount(t), CloudIndex::DayCount(t.addMSecs(1))));
        // Noon on the count's first day is half a day.
        QCOMPARE(CloudIndex::DayCount(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), 0.5);
    }

    // An index as the earlier program wrote it reads into one entry per folder or file line; its
    // closing line and a file whose name holds "Dir" read as what they are.
    void readsTheEarlierProgramsIndex()
    {
        // The last line, with empty type and name, is the closing entry and gives no record, which
        // leaves four.
        const QStringList lines{"Dir:Kelvor: 0.00000000000000E+0000: 0.00000000000000E+0000",
                                "Dir:Kelvor140_mf: 0.00000000000000E+0000: 0.00000000000000E+0000",
                                "File:Directions.bin: 4.60010000000000E+0004: 4.60010000000000E+0004",
                                "File:app.kfwf: 4.60025000000000E+0004: 0.00000000000000E+0000",
                                ":: 0.00000000000000E+0000: 0.00000000000000E+0000"};
        const Expected<tFileIndxData> parsed = CloudIndex::ParseFileIndxData(lines);
        QCOMPARE(ErrorText(parsed), QString());
        const tFileIndxData& view = *parsed;
        QCOMPARE(view.FileRecord.size(), 4);
        const tFileDataDropBox& directions = view.FileRecord.at(2);
        QCOMPARE(directions.DirFile, QStringLiteral("File"));
        // A file takes its folder from the last Dir line above it, while the Kelvor line at the
        // top has no folder.
        QCOMPARE(directions.Folder, QStringLiteral("Kelvor140_mf"));
        // 4.60010000000000E+0004 reads as 46001.0.
        QCOMPARE(directions.LocalIndx, 46001.0);
        QCOMPARE(view.FileRecord.at(3).RemoteIndx, 46002.5);
        QCOMPARE(view.FileRecord.at(0).Folder, QString());
    }

    void aDamagedTimeIsReported()
    {
        // The second line's first time field is not a number, and the error names that line.
        const QString why = ErrorText(CloudIndex::ParseFileIndxData({"Dir:Kelvor: 0: 0", "File:a:b.bin: x: 0"}));
        QVERIFY(why.contains("line 2"));
    }

    // No index yet (a first sync) reads as no lines; an index that is there but cannot be read fails.
    void noIndexIsNotAnUnreadableOne()
    {
        QTemporaryDir dir;
        const Expected<std::optional<QStringList>> none = CloudIndex::ReadIndexFile(dir.filePath("none.idx"));
        QVERIFY(none && !none->has_value());
        // Reading a folder as the index fails, rather than reading as no index.
        QVERIFY(!CloudIndex::ReadIndexFile(dir.path()));
    }

    void writesWholeLinesWithTheClosingEntry()
    {
        tFileIndxData list;
        // Records are written in order, each ending in CR LF, followed by the closing entry.
        list.append({"Dir", "Kelvor", 0, 0, {}, {}, {}});
        list.append({"File", "Größe.bin", 46001.0, 46001.0, {}, {}, {}});
        QTemporaryDir dir;
        const QString path = dir.filePath("_KelvorFileStructure.idx");
        QCOMPARE(ErrorText(CloudIndex::WriteIndxFile(path, list)), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Größe fits the code page, so it takes one byte per letter and no mark is written.
        QCOMPARE(file.readAll(), QByteArray("Dir:Kelvor: 0.00000000000000E+0000: 0.00000000000000E+0000\r\n"
                                            "File:Gr\xf6\xdf"
                                            "e.bin: 4.60010000000000E+0004: 4.60010000000000E+0004\r\n"
                                            ":: 0.00000000000000E+0000: 0.00000000000000E+0000\r\n"));
        const Expected<std::optional<QStringList>> lines = CloudIndex::ReadIndexFile(path);
        QVERIFY(lines && lines->has_value());
        QCOMPARE((*lines)->at(1).left(14), QStringLiteral("File:Größe.bin"));
    }

    // The index stays in the code page while every name fits; else the whole file is UTF-8 behind its
    // mark, and every name reads back as it was.
    void namesOutsideTheCodePageSurvive_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("utf8");
        // Every letter here fits the code page, so no mark is written.
        QTest::newRow("Western names") << QStringList{"Größe.bin", "Kelvor140_mf", "naïve café.txt"} << false;
        QTest::newRow("a Polish name") << QStringList{"Größe.bin", "Żuraw.bin"} << true;
        QTest::newRow("a Cyrillic folder") << QStringList{"Краны_mf", "Кран.bin"} << true;
        QTest::newRow("beyond 16 bits") << QStringList{"kran \U0001F3D7.bin"} << true;
        // A control character the code page also holds does not switch the file to UTF-8.
        QTest::newRow("a name holding the code page's SUB")
            << QStringList{QString("a") + QChar(0x1a) + "b.bin"} << false;
    }
    void namesOutsideTheCodePageSurvive()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, utf8);
        tFileIndxData list;
        list.append({"Dir", "Kelvor", 0, 0, {}, {}, {}});
        for (const QString& name : names)
            list.append({name.endsWith("_mf") ? "Dir" : "File", name, 46001.5, 46001.0, {}, {}, {}});
        QTemporaryDir dir;
        const QString path = dir.filePath("_KelvorFileStructure.idx");
        QCOMPARE(ErrorText(CloudIndex::WriteIndxFile(path, list)), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The three bytes are the UTF-8 byte order mark, expected only when some name does not fit
        // the code page.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
        QVERIFY(bytes.contains("\r\n"));

        const Expected<std::optional<QStringList>> lines = CloudIndex::ReadIndexFile(path);
        QVERIFY(lines && lines->has_value());
        const Expected<tFileIndxData> parsed = CloudIndex::ParseFileIndxData(**lines);
        QCOMPARE(ErrorText(parsed), QString());
        const tFileIndxData& view = *parsed;
        // One record for each name plus the leading Dir line; the closing line adds none.
        QCOMPARE(view.FileRecord.size(), names.size() + 1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(view.FileRecord.at(i + 1).FileName, names.at(i));
            QCOMPARE(view.FileRecord.at(i + 1).LocalIndx, 46001.5);
            QCOMPARE(view.FileRecord.at(i + 1).RemoteIndx, 46001.0);
        }
    }

    // The store's own example: the hash of an empty file, and a file of two blocks and a bit.
    void contentHashOverBlocks()
    {
        QCOMPARE(CloudContentHash::of({}),
                 QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")); // no blocks at all
        // Two full blocks and five bytes more, so the last block is short.
        QByteArray data(2 * CloudContentHash::BlockSize + 5, 'k');
        QCryptographicHash overall(QCryptographicHash::Sha256);
        // The expected value is the SHA-256 taken over the block hashes in order.
        for (qsizetype at = 0; at < data.size(); at += CloudContentHash::BlockSize)
            overall.addData(
                QCryptographicHash::hash(data.mid(at, CloudContentHash::BlockSize), QCryptographicHash::Sha256));
        CloudContentHash streamed;
        // Pieces of 1000003 bytes cross block edges, which checks that the streamed hash cuts
        // blocks by position and not by the pieces it is handed.
        for (qsizetype at = 0; at < data.size(); at += 1000003)
            streamed.addData(QByteArrayView(data).sliced(at, qMin<qsizetype>(1000003, data.size() - at)));
        QCOMPARE(streamed.hexResult(), overall.result().toHex());
    }
};

QTEST_GUILESS_MAIN(TestCloudIndex)
#include "TestCloudIndex.moc"
