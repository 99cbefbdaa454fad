/*
 * Tests the stick image functions without a running application. BuildFirmwareImage writes a block
 * of the links into a Kelvor-140 image at byte 98304, but only when the image is longer than that.
 * ControlLogicRefusal turns down blocks that would reach the version at byte 114432. The path,
 * slot, line and encoding functions build the parameter file a board reads, and each test compares
 * the exact bytes or strings that come out.
 */
#include "FirmwareTestFiles.h"
#include "firmware/StickImage.h"
#include "links/ControlLogic.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestStickImage : public QObject
{
    Q_OBJECT

    static tLinkDat links()
    {
        // Output 0 has two inputs and output 5 has three, so the block also holds empty outputs
        // before, between and after them.
        tLinkDat l;
        l[0] = {{12, 40}, 0, 3, 1, 1};
        l[5] = {{1, 2, 3}, 5, 5, 0, 1};
        return l;
    }

private slots:
    void controlLogicPatch_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("patched");
        QTest::newRow("Kelvor-140 shorter") << int(stKelvor140) << 1000 << false;
        QTest::newRow("Kelvor-140 exactly 98304") << int(stKelvor140) << 98304 << false;
        // 98305 is the smallest size that takes the block, because an image of exactly 98304 bytes
        // is left untouched.
        QTest::newRow("Kelvor-140 one byte longer") << int(stKelvor140) << 98305 << true;
        QTest::newRow("Kelvor-140 120 KiB") << int(stKelvor140) << 120 * 1024 << true;
        QTest::newRow("Kelvor-In never") << int(stKelvorIn) << 120 * 1024 << false;
        QTest::newRow("Kelvor-180 never") << int(stKelvor180) << 120 * 1024 << false;
    }
    void controlLogicPatch()
    {
        QFETCH(int, board);
        QFETCH(int, size);
        QFETCH(bool, patched);
        const QByteArray source = FirmwareImage(size, 3);
        const QByteArray image = BuildFirmwareImage(tSystem(board), source, links());
        if (!patched) {
            QCOMPARE(image, source);
            return;
        }
        // The block of the links above, spelled out: output 0 (5,0,1,3,12,40), outputs 1-4 empty,
        // output 5 (6,1,1,2,1,2,3), outputs 6-23 empty.
        QByteArray block;
        // Each output starts with a word counting the words after it: 5 then five words for two
        // inputs, 6 then six words for three.
        for (int word : {5, 0, 1, 3, 12, 40, 0, 0, 0, 0, 6, 1, 1, 2, 1, 2, 3})
            block += char(word) + QByteArray(1, '\0');
        // The 18 outputs 6 to 23 take one zero word each, which makes the block 35 words or 70
        // bytes.
        block += QByteArray(18 * 2, '\0');
        // For 98305 bytes the source is shorter than offset plus block, so the image grows to
        // 98374. For 122880 it keeps its length and only bytes 98304 to 98373 change.
        QByteArray expected = source.left(98304) + block;
        if (source.size() > expected.size())
            expected += source.mid(expected.size());
        QCOMPARE(image.size(), std::max<qsizetype>(source.size(), 98304 + block.size()));
        QCOMPARE(image, expected);
    }

    // The block has the room from the logic offset up to the version number; one word more would
    // overwrite the version, so such links are refused and the image is not built.
    void controlLogicRoom_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("block fills the room") << int(stKelvor140) << 120 * 1024 << 8037 << false;
        QTest::newRow("one word past it") << int(stKelvor140) << 120 * 1024 << 8038 << true;
        // A 100000-byte image still takes the block, and the refusal still names the same
        // 16128-byte room.
        QTest::newRow("image ends before the room") << int(stKelvor140) << 100000 << 8038 << true;
        // 98304 bytes take no block, so oversized links make no difference here.
        QTest::newRow("image takes no block") << int(stKelvor140) << 98304 << 8038 << false;
        QTest::newRow("board without block") << int(stKelvorIn) << 120 * 1024 << 8038 << false;
    }
    void controlLogicRoom()
    {
        QFETCH(int, board);
        QFETCH(int, size);
        QFETCH(int, inputs);
        QFETCH(bool, refused);
        tLinkDat l;
        // One output with this many inputs, each 9. Its block is the inputs plus four words, plus
        // one word for each of the 23 empty outputs. 8038 inputs give 8065 words, 16130 bytes,
        // against the 16128 bytes from 98304 to 114432; 8037 inputs fill that room exactly.
        l[0] = {QList<std::uint8_t>(inputs, 9), 0, 2, 0, 0};
        const QByteArray source = FirmwareImage(size, 5);
        const QString why = ControlLogicRefusal(tSystem(board), source.size(), l);
        QCOMPARE(!why.isEmpty(), refused);
        const QByteArray image = BuildFirmwareImage(tSystem(board), source, l);
        if (refused) {
            QVERIFY2(why.contains("16130") && why.contains("16128"), qPrintable(why));
            // A refused image comes back empty, not as the unpatched source.
            QCOMPARE(image, QByteArray());
            return;
        }
        QCOMPARE(image.left(98304), source.left(98304));
        QCOMPARE(image.mid(114432), source.mid(114432)); // the version and all after it
    }

    void stickPaths()
    {
        QCOMPARE(StickFirmwarePath("/media/s", stKelvor140), QString("/media/s/Klvr_bin/Kv140V1.bin"));
        // A trailing slash on the root does not double the separator.
        QCOMPARE(StickFirmwarePath("/media/s/", stKelvor180), QString("/media/s/Klvr_bin/Kv180V1.bin"));
        QCOMPARE(StickFirmwarePath("/media/s", stKelvorIn), QString("/media/s/Klvr_bin/KvInV1.bin"));
        QCOMPARE(StickFirmwarePath("/media/s", stKelvorOut), QString("/media/s/Klvr_bin/KvOutV1.bin"));
        QCOMPARE(StickParameterPath("/media/s"), QString("/media/s/KelvorDat/parms_Kv140V1.bin"));
    }

    void slotNumbers_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("text");
        QTest::newRow("SIM pin") << 0 << "p0";
        QTest::newRow("report weekday") << 14 << "p14";
        // Slots 15 to 62 are the 48 inputs, so slot 62 is input 62 - 15 = 47.
        QTest::newRow("Kelvor-In 1 input 1") << 15 << "in0";
        QTest::newRow("Kelvor-In 4 input 12") << 62 << "in47";
        // 63 and 64 are main board entries 0 and 1, 65 to 88 are the 24 outputs, and 89 and 90 are
        // main entries 2 and 3.
        QTest::newRow("main input 1") << 63 << "main0";
        QTest::newRow("main input 2") << 64 << "main1";
        QTest::newRow("Kelvor-Out 1 output 1") << 65 << "out0";
        QTest::newRow("Kelvor-Out 4 output 6") << 88 << "out23";
        QTest::newRow("main output 1") << 89 << "main2";
        QTest::newRow("main output 2") << 90 << "main3";
    }
    void slotNumbers()
    {
        QFETCH(int, slot);
        QFETCH(QString, text);
        SetupData data;
        // Every entry gets a text naming its array and index, so the text found at a slot shows
        // which entry it resolved to.
        for (int i = 0; i < ParameterCount; ++i)
            data.ParmSettings[i].ParmValue = QString("p%1").arg(i);
        for (int i = 0; i < InputCount; ++i)
            data.InputDefs[i].IOName = QString("in%1").arg(i);
        for (int i = 0; i < OutputCount; ++i)
            data.OutputDefs[i].IOName = QString("out%1").arg(i);
        for (int i = 0; i < MainBoardIOCount; ++i)
            data.Kelvor140IODefs[i].IOName = QString("main%1").arg(i);
        QCOMPARE(ParameterSlotEntry(data, slot).text, text);
    }

    void onlyMarkedSlotsInOrder()
    {
        SetupData data;
        data.Kelvor140IODefs[3] = {"Horn", true};
        data.ParmSettings[tmdReportWeekday] = {"65", true};
        data.ParmSettings[tmdTech1Email] = {"", true};
        data.ParmSettings[tmdServerName] = {"not marked", false};
        data.ParmSettings[tmdHeading] = {"never", true};
        data.InputDefs[47] = {"a:b", true};
        // Lines come in slot order, not in the order set above. An empty value still gives its
        // line and a colon inside a value stays. tmdHeading is left out although marked.
        QCOMPARE(ParameterLines(data), (QStringList{"MD:3:", "MD:14:65", "MD:62:a:b", "MD:90:Horn"}));
        QCOMPARE(ParameterLines(SetupData()), QStringList());
    }

    void parameterFileBytes_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // Each line ends in CR LF; ANSI writes ä as the single byte E4 and carries no byte order
        // mark.
        QTest::newRow("ANSI, no mark") << int(TextEncoding::Ansi1252) << QByteArray("MD:3:\r\nMD:90:Hupe \xE4\r\n");
        QTest::newRow("UTF-8 with mark") << int(TextEncoding::Utf8)
                                         << QByteArray("\xEF\xBB\xBFMD:3:\r\nMD:90:Hupe \xC3\xA4\r\n");
        QTest::newRow("UTF-16 LE with mark")
            << int(TextEncoding::Utf16LE)
            << QByteArray("\xFF\xFEM\0D\0:\0003\0:\0\r\0\n\0M\0D\0:\0009\0000\0:\0H\0u\0p\0e\0 \0\xE4\0\r\0\n\0", 44);
        QTest::newRow("UTF-16 BE with mark")
            << int(TextEncoding::Utf16BE)
            << QByteArray("\xFE\xFF\0M\0D\0:\0003\0:\0\r\0\n\0M\0D\0:\0009\0000\0:\0H\0u\0p\0e\0 \0\xE4\0\r\0\n", 44);
    }
    void parameterFileBytes()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        SetupData data;
        data.ParmSettings[tmdTech1Email] = {"", true};
        // Unmarked, so it gives no line; only the two marked entries appear in each row's bytes.
        data.ParmSettings[tmdTech1Name] = {"unmarked", false};
        data.Kelvor140IODefs[3] = {QString::fromUtf8("Hupe \xC3\xA4"), true};
        QCOMPARE(BuildParameterFile(ParameterLines(data), TextEncoding(encoding)), bytes);
    }

    void parameterFileFixture()
    {
        // The fixture is the file a board reads: CR LF after every line, Windows-1252 before any
        // setup file was read, characters outside the code page replaced.
        SetupData data;
        data.ParmSettings[tmdReportWeekday] = {"65", true};
        data.OutputDefs[0] = {QString::fromUtf8("K\xC3\xBChlung"), true};
        data.Kelvor140IODefs[0] = {QString::fromUtf8("\xE2\x82\xAC-Zähler \xE2\x9C\x93"), true};
        const QByteArray expected = ReadFile(qEnvironmentVariable("KFM_TEST_DATA") + "/FirmwareParmsAnsi.bin");
        // A missing fixture or unset KFM_TEST_DATA reads as empty and fails here, rather than
        // comparing against nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(BuildParameterFile(ParameterLines(data), TextEncoding::Ansi1252), expected);
    }

    void emptyFileKeepsOnlyTheMark()
    {
        QCOMPARE(BuildParameterFile({}, TextEncoding::Ansi1252), QByteArray());
        // With no lines, ANSI gives no bytes at all while UTF-8 still writes its mark.
        QCOMPARE(BuildParameterFile({}, TextEncoding::Utf8), QByteArray("\xEF\xBB\xBF"));
    }
};

QTEST_APPLESS_MAIN(TestStickImage)
#include "TestStickImage.moc"
