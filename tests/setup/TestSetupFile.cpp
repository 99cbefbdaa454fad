/*
 * Tests the setup file format end to end. CreateStringListData turns SetupData into a list of
 * lines with keyword-delimited sections, and ReadSetupLines parses such lines back.
 * WriteParmStrings and LoadSysFile move those lines to and from bytes in four text encodings.
 * SplitSetupLines breaks text into lines. The tests pin the writer's exact layout and the link
 * group format, along with the older-file quirks the reader must go on accepting. A failed load
 * must leave both the data and the string list untouched and report the file and line. Anything
 * but a regular file of at most 16 MiB must be refused before it is read.
 */
#include "SetupTestData.h"
#include "setup/SetupFile.h"
#include "setup/TextCodec.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

// Before the first test uses the type in a data table, or an optimised build refuses the late
// specialisation.
Q_DECLARE_METATYPE(tLinkData)

class TestSetupFile : public QObject
{
    Q_OBJECT

private slots:
    void writerAfterClearDataGivesTheExampleLines()
    {
        SetupData data;
        ClearData(data);
        ParmStrings strings;
        strings.lines = QStringList{"left over"};
        // The writer replaces the list rather than appending, so the "left over" line must be
        // gone.
        CreateStringListData(data, strings);
        QStringList expected{"Parameters"};
        // Fifteen parameter values, all empty on freshly cleared data.
        for (int k = 0; k < 15; ++k)
            expected << QString();
        expected << "EndParameters"
                 << "InputDefs";
        for (int b = 1; b <= 4; ++b)
            for (int n = 1; n <= 12; ++n)
                expected << QString("Input #%1.%2").arg(b).arg(n);
        expected << "EndInputDefs"
                 << "OutputDefs";
        for (int b = 1; b <= 4; ++b)
            for (int n = 1; n <= 6; ++n)
                expected << QString("Output #%1.%2").arg(b).arg(n);
        expected << "EndOutputDefs"
                 << "Kelvor140IODefs"
                 << "Input #1"
                 << "Input #2"
                 << "Output #1"
                 << "Output #2"
                 << "EndKelvor140IODefs"
                 << "IOLinkDefs"
                 << "EndIOLinkDefs";
        // 101 lines: 17 for the parameter section, 50 for the inputs, 26 for the outputs, 6 for
        // the Kelvor140 IO, and the two link markers with no groups between them.
        QCOMPARE(strings.lines.size(), 101);
        QCOMPARE(strings.lines, expected);
    }

    void linkGroups_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<QList<std::uint8_t>>("inputs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("sms");
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("group");
        // A group is four lines: "IO_LD" with the output, the input count, the inputs each
        // followed by a comma (or "--" when there are none), then output + 1 and the three byte
        // settings. Output 4 gives "5,2,1,0".
        QTest::newRow("example") << 4 << QList<std::uint8_t>{3, 17, 40} << 2 << 1 << 0
                                 << QStringList{"IO_LD4", "3", "3,17,40,", "5,2,1,0"};
        QTest::newRow("no inputs") << 0 << QList<std::uint8_t>{} << 0 << 0 << 1
                                   << QStringList{"IO_LD0", "0", "--", "1,0,0,1"};
        QTest::newRow("last output") << 23 << QList<std::uint8_t>{47} << 5 << 7 << 255
                                     << QStringList{"IO_LD23", "1", "47,", "24,5,7,255"};
    }
    void linkGroups()
    {
        QFETCH(int, output);
        QFETCH(QList<std::uint8_t>, inputs);
        QFETCH(int, mode);
        QFETCH(int, sms);
        QFETCH(int, report);
        QFETCH(QStringList, group);
        SetupData data;
        ClearData(data);
        tLinkData& link = data.LinkData[output];
        link = {inputs, static_cast<std::int8_t>(output), static_cast<std::uint8_t>(mode),
                static_cast<std::uint8_t>(sms), static_cast<std::uint8_t>(report)};
        ParmStrings strings;
        CreateStringListData(data, strings);
        // One link adds its four lines to the 101, at index 100 just before EndIOLinkDefs.
        QCOMPARE(strings.lines.size(), 105);
        QCOMPARE(strings.lines.mid(100, 4), group);
        QCOMPARE(strings.lines.last(), QString("EndIOLinkDefs"));

        SetupData read;
        ClearData(read);
        // ReadSetupLines returns an error that is empty on success; the link must come back equal
        // to the one written.
        QVERIFY(!ReadSetupLines(strings.lines, read));
        QCOMPARE(read.LinkData[output], link);
    }

    void roundTripInEveryEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("name");
        // The mark is the byte order mark each Unicode encoding starts with; Windows-1252 has
        // none. Each name uses characters outside ASCII that its encoding must carry.
        QTest::newRow("Windows-1252") << int(TextEncoding::Ansi1252) << QByteArray() << QString("Grüße € Kran");
        QTest::newRow("UTF-8") << int(TextEncoding::Utf8) << QByteArray("\xEF\xBB\xBF", 3) << QString("Кран Ωμέγα");
        QTest::newRow("UTF-16 LE") << int(TextEncoding::Utf16LE) << QByteArray("\xFF\xFE", 2) << QString("起重机");
        QTest::newRow("UTF-16 BE") << int(TextEncoding::Utf16BE) << QByteArray("\xFE\xFF", 2) << QString("起重机");
    }
    void roundTripInEveryEncoding()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, mark);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString first = dir.filePath("first.kvpf");
        const QString second = dir.filePath("second.kvpf");

        SetupData data = sampleData();
        data.OutputDefs[2].IOName = name;
        data.LinkData[4] = {{3, 17, 40}, 4, 2, 1, 0};
        data.LinkData[9] = {{}, 9, 0, 0, 0};
        ParmStrings strings;
        strings.encoding = static_cast<TextEncoding>(encoding);
        CreateStringListData(data, strings);
        QCOMPARE(ErrorText(WriteParmStrings(first, strings)), QString());
        const QByteArray bytes = readBytes(first);
        // EncodeText is treated as giving the mark first, so its first mark.size() bytes are
        // dropped before comparing; lines end in CR LF in every encoding.
        QVERIFY(bytes.startsWith(mark + EncodeText("Parameters\r\n", strings.encoding).mid(mark.size())));
        QVERIFY(bytes.endsWith(EncodeText("EndIOLinkDefs\r\n", strings.encoding).mid(mark.size())));

        SetupData read;
        ClearData(read);
        ParmStrings readStrings;
        // The encoding is detected from the file's bytes and stored in readStrings.
        QVERIFY(!LoadSysFile(first, read, readStrings));
        QCOMPARE(int(readStrings.encoding), encoding);
        QCOMPARE(read.OutputDefs[2].IOName, name);
        QCOMPARE(read.LinkData, data.LinkData);
        CreateStringListData(read, readStrings);
        QCOMPARE(readStrings.lines, strings.lines);
        QCOMPARE(ErrorText(WriteParmStrings(second, readStrings)), QString());
        // Writing back what was read must give the same bytes, mark included.
        QCOMPARE(readBytes(second), bytes);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QString>("text");
        // CR LF, LF and a lone CR each count as one break. Two breaks in a row give an empty line,
        // a final break adds no empty line, and a last line with no break is still kept.
        QTest::newRow("CR LF") << QString("a\r\nb\r\n\r\nc\r\n");
        QTest::newRow("LF") << QString("a\nb\n\nc\n");
        QTest::newRow("CR") << QString("a\rb\r\rc\r");
        QTest::newRow("mixed, no final break") << QString("a\nb\r\n\rc");
    }
    void lineEnds()
    {
        QFETCH(QString, text);
        QCOMPARE(SplitSetupLines(text), (QStringList{"a", "b", "", "c"}));
    }

    void readerQuirks()
    {
        SetupData data = sampleData();
        ParmStrings strings;
        CreateStringListData(data, strings);
        SetupData read;
        ClearData(read);
        // Check flags set before the read, so the test can see the reader clear them.
        read.ParmSettings[tmdSimPin].IOUpdate = true;
        read.OutputDefs[20].IOUpdate = true;
        read.LinkData[3] = {{5}, 3, 0, 1, 1}; // the file has no group for output 3
        QVERIFY(!ReadSetupLines(strings.lines, read));
        // The reader takes sixteen lines after "Parameters" while the writer writes fifteen, so
        // the "EndParameters" line itself is stored in the heading entry.
        QCOMPARE(read.ParmSettings[tmdHeading].ParmValue, QString("EndParameters"));
        QCOMPARE(read.ParmSettings[tmdServerName].ParmValue, QString("smtp.example.com"));
        // An output with no group in the file keeps the link already in memory; the reader does
        // not clear it.
        QCOMPARE(read.LinkData[3], (tLinkData{{5}, 3, 0, 1, 1}));
        QCOMPARE(read.LinkData[7], data.LinkData[7]);
        QVERIFY(!read.ParmSettings[tmdSimPin].IOUpdate); // a file carries no check marks
        QVERIFY(!read.OutputDefs[20].IOUpdate);
        QVERIFY(!read.InputDefs[13].IOUpdate);
    }

    void filesThatRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("output");
        QTest::addColumn<tLinkData>("link");
        // Each file is a written file with one odd link group. The input number 300 is read as 44,
        // which is 300 − 256, the value it has in one byte.
        QTest::newRow("input 300 is 44") << "SetupInput300.kvpf" << 0 << tLinkData{{44, 1}, 0, 1, 0, 0};
        QTest::newRow("count no number") << "SetupCountNotANumber.kvpf" << 2 << tLinkData{{}, 2, 0, 1, 1};
        QTest::newRow("two links") << "SetupTwoLinks.kvpf" << 23 << tLinkData{{}, 23, 0, 0, 1};
        QList<std::uint8_t> everyInput;
        for (int k = 0; k < InputCount; ++k)
            everyInput.append(std::uint8_t(k));
        // All 48 inputs, InputCount, is the most one link may hold; a 49-input file is among the
        // refused ones.
        QTest::newRow("48 inputs, every one") << "SetupLinkCount48.kvpf" << 2 << tLinkData{everyInput, 2, 4, 1, 0};
    }
    void filesThatRead()
    {
        QFETCH(QString, file);
        QFETCH(int, output);
        QFETCH(tLinkData, link);
        SetupData data;
        ClearData(data);
        ParmStrings strings;
        QVERIFY(!LoadSysFile(dataFile(file), data, strings));
        QCOMPARE(data.LinkData[output], link);
        // Each of these files holds 07:30 as its report time, which shows the parameters around
        // the odd group were read too.
        QCOMPARE(data.ParmSettings[tmdReportTime].ParmValue, QString("07:30"));
        QCOMPARE(strings.lines.first(), QString("Parameters"));
    }

    // How the link section reads lines the writer never makes; older files rely on each of these.
    void linkSectionTolerance_data()
    {
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<int>("output");
        QTest::addColumn<tLinkData>("link");
        // Output 2 is placed by the "3" opening the fourth line (output + 1), whatever number
        // follows IO_LD.
        QTest::newRow("IO_LD number ignored, fourth line places the link")
            << QStringList{"IO_LD9", "1", "5,", "3,1,0,1"} << 2 << tLinkData{{5}, 2, 1, 0, 1};
        QTest::newRow("markers in any case")
            << QStringList{"io_ld2", "1", "6,", "3,0,1,0"} << 2 << tLinkData{{6}, 2, 0, 1, 0};
        QTest::newRow("stray lines stepped over")
            << QStringList{"a note", "", "IO_LD2", "1", "7,", "3,2,0,0", "another"} << 2 << tLinkData{{7}, 2, 2, 0, 0};
        QTest::newRow("later group for the same output wins")
            << QStringList{"IO_LD2", "1", "8,", "3,0,0,0", "IO_LD2", "2", "9,10,", "3,4,1,1"} << 2
            << tLinkData{{9, 10}, 2, 4, 1, 1};
    }
    void linkSectionTolerance()
    {
        QFETCH(QStringList, group);
        QFETCH(int, output);
        QFETCH(tLinkData, link);
        SetupData data;
        ClearData(data);
        ParmStrings strings;
        CreateStringListData(data, strings);
        QStringList lines = strings.lines;
        lines.removeLast(); // "EndIOLinkDefs"
        // The end marker is written in lower case, so the case-blind matching of markers is tested
        // too.
        lines << group << "endiolinkdefs";
        QVERIFY(!ReadSetupLines(lines, data));
        QCOMPARE(data.LinkData[output], link);
    }

    // The reader reads a 16th parameter line as the heading entry, so a file that has one misses every
    // later section keyword and reads no names; it is no error.
    void sixteenParameterLinesMisreadTheRest()
    {
        SetupData data;
        ClearData(data);
        ParmStrings strings;
        CreateStringListData(data, strings);
        QStringList lines = strings.lines;
        // Index 16 is just after the fifteen values, so "extra value" takes the heading slot and
        // EndParameters is left as an unexpected line.
        lines.insert(16, "extra value");
        for (int k = 0; k < InputCount; ++k)
            lines[18 + 1 + k] = QStringLiteral("renamed %1").arg(k);
        QVERIFY(!ReadSetupLines(lines, data));
        QCOMPARE(data.ParmSettings[tmdHeading].ParmValue, QString("extra value"));
        QCOMPARE(data.InputDefs[0].IOName, QString("Input #1.1"));
    }

    void lowerCaseParametersReadsNoSection()
    {
        SetupData data = sampleData();
        const QString before = snapshot(data);
        ParmStrings strings;
        // A lower-case "parameters" does not start the parameter section, so no section is read,
        // yet the load still counts as a success.
        QVERIFY(!LoadSysFile(dataFile("SetupLowerCaseParameters.kvpf"), data, strings));
        QCOMPARE(strings.lines.first(), QString("parameters"));
        SetupData expected = sampleData();
        expected.ParmSettings[tmdServerName].IOUpdate = false; // only the checks are cleared
        expected.InputDefs[13].IOUpdate = false;
        expected.Kelvor140IODefs[3].IOUpdate = false;
        // Guards the test itself: sampleData must have these flags set, or the comparison below
        // would prove nothing.
        QVERIFY(before != snapshot(expected));
        QCOMPARE(snapshot(data), snapshot(expected));
    }

    void brokenFileChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        // The line column is the line the reader reports, counted from 1. It is 0 for a file that
        // cannot be opened, and 1 for an empty file.
        QTest::newRow("missing") << "SetupNoSuchFile.kvpf" << 0;
        QTest::newRow("empty") << "SetupEmpty.kvpf" << 1;
        QTest::newRow("cut in link group") << "SetupCutInLinkGroup.kvpf" << 103;
        QTest::newRow("no EndIOLinkDefs") << "SetupNoEndIOLinkDefs.kvpf" << 105;
        QTest::newRow("output 0") << "SetupOutputNumberZero.kvpf" << 104;
        QTest::newRow("output 25") << "SetupOutputNumber25.kvpf" << 104;
        // 257 would be 1 in one byte, and it must be refused rather than read as output 1.
        QTest::newRow("output 257, not output 1") << "SetupOutputNumber257.kvpf" << 104;
        QTest::newRow("input no number") << "SetupInputNotANumber.kvpf" << 103;
        QTest::newRow("input 48") << "SetupInput48.kvpf" << 103;
        QTest::newRow("fewer inputs") << "SetupFewerInputsThanCount.kvpf" << 103;
        QTest::newRow("short link line") << "SetupShortLinkLine.kvpf" << 104;
        QTest::newRow("negative count") << "SetupNegativeCount.kvpf" << 102;
        QTest::newRow("mode no number") << "SetupModeNotANumber.kvpf" << 104;
        // More inputs than there are would make a control logic block that runs over the firmware's version.
        QTest::newRow("49 inputs") << "SetupLinkCount49.kvpf" << 102;
        QTest::newRow("8038 inputs, nine lines") << "SetupLinkGroupPastVersion.kvpf" << 6;
    }
    void brokenFileChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(int, line);
        SetupData data = sampleData();
        const QString before = snapshot(data);
        ParmStrings strings;
        strings.lines = QStringList{"kept"};
        strings.encoding = TextEncoding::Utf16BE;
        // Data and strings are filled with values a load would change, so any partial change would
        // show.
        const auto error = LoadSysFile(dataFile(file), data, strings);
        QVERIFY(error);
        QCOMPARE(error->line, line);
        // Every message names the file; where a line is known, it also says "line N".
        QVERIFY(error->message().contains(dataFile(file)));
        if (line > 0)
            QVERIFY2(error->message().contains(QString("line %1").arg(line)), qPrintable(error->message()));
        // A failed load changes neither the data nor the string list nor its encoding.
        QCOMPARE(snapshot(data), before);
        QCOMPARE(strings.lines, QStringList{"kept"});
        QCOMPARE(strings.encoding, TextEncoding::Utf16BE);
    }

    // A setup file is a small regular file: a device, a FIFO or a huge file would block the read or
    // fill the memory, so it is refused before its bytes are read.
    void onlyRegularFilesOfSaneSize_data()
    {
        QTest::addColumn<QString>("kind");
        // The file kind is a keyword built into a file below, or an existing path used as it
        // stands.
        QTest::addColumn<QString>("reason"); // empty: the size is accepted and the content decides
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
        QTest::newRow("character device") << "/dev/null"
                                          << "not a regular file";
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("16 MiB is read") << "16 MiB"
                                        << "";
        QTest::newRow("one byte more") << "16 MiB + 1"
                                       << "larger than 16 MiB";
    }
    void onlyRegularFilesOfSaneSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString file = dir.filePath("setup.kvpf");
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(file));
        } else if (kind == "fifo") {
#ifdef Q_OS_WIN
            QSKIP("Windows has no FIFOs among its files");
#else
            QVERIFY(mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
#endif
        } else if (kind.startsWith("16 MiB")) {
            QFile sparse(file);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // resize sets the file's length without writing data. Exactly 16 MiB passes the size
            // check, and one byte more must not.
            QVERIFY(sparse.resize(16 * 1024 * 1024 + (kind.endsWith("+ 1") ? 1 : 0)));
        } else {
            // /dev/null is used as it stands: a character device that is not a regular file.
            file = kind;
        }
        SetupData data = sampleData();
        const QString before = snapshot(data);
        ParmStrings strings;
        const auto error = LoadSysFile(file, data, strings);
        QVERIFY(error);
        QVERIFY2(error->message().contains(file), qPrintable(error->message()));
        if (reason.isEmpty()) {
            // A file of 16 MiB of zero bytes passes the size check and is then refused for its
            // content, with a line number.
            QVERIFY2(error->line > 0, qPrintable(error->message())); // read, then refused for what it holds
        } else {
            QCOMPARE(error->line, 0);
            QVERIFY2(error->message().contains(reason), qPrintable(error->message()));
        }
        QCOMPARE(snapshot(data), before);
    }
};

QTEST_GUILESS_MAIN(TestSetupFile)
#include "TestSetupFile.moc"
