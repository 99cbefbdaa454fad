/*
 * Checks how link data becomes the control-logic byte block. OutputRecord turns one output's entry
 * into a list of 16-bit words. WriteControlLogic lays the records of all outputs into a byte array
 * at a given offset, and ControlLogicSize gives the block's length without writing it. Words are
 * little-endian, and an output with no inputs takes a single zero word. The writer grows the array
 * when the block runs past its end and overwrites in place when it fits. Each data-driven slot
 * pairs with a _data table, as QtTest runs them.
 */
#include "links/ControlLogic.h"

#include <QTest>

using namespace kfm;

namespace {

// Output is left at 0 because the records hold no output number; a record's position in the block
// says which output it belongs to.
tLinkData link(QList<std::uint8_t> inputs, int code, int sms, int report)
{
    tLinkData l;
    l.Input = inputs;
    l.Output = 0;
    l.Link = std::uint8_t(code);
    l.SMS = std::uint8_t(sms);
    l.Report = std::uint8_t(report);
    return l;
}

// The block of the documented example: output 0 with inputs 12 and 40, "Or = Off", SMS and Report.
tLinkDat exampleLinks()
{
    tLinkDat links;
    links[0] = link({12, 40}, 3, 1, 1);
    return links;
}

// Expected bytes for exampleLinks: 12 bytes for output 0's six-word record (count 5 for two
// inputs), then 46 zero bytes, one zero word for each of the other 23 outputs.
QByteArray exampleBlock()
{
    return QByteArray::fromHex("05000000010003000C002800") + QByteArray(46, '\0');
}

} // namespace

class TestControlLogic : public QObject
{
    Q_OBJECT

private slots:
    // Word layout shown by the rows: a count (inputs plus 3), a word that is 1 for codes 4 and 5
    // and 0 for codes 0 to 3, a word holding bit 0 of the code, a flag word (1 for SMS, 2 for
    // Report), then the inputs. For {3, 9}, code 5, Report: 2 + 3 = 5, then 1, 1, 2, 3, 9. With no
    // inputs the record is the lone word 0, whatever the code and flags.
    void outputRecord_data()
    {
        QTest::addColumn<tLinkData>("entry");
        QTest::addColumn<QList<std::uint16_t>>("record");
        QTest::newRow("no inputs, assigned") << link({}, 5, 1, 1) << QList<std::uint16_t>{0};
        QTest::newRow("no inputs, unassigned") << tLinkData{} << QList<std::uint16_t>{0};
        QTest::newRow("one input 0, code 0") << link({0}, 0, 0, 0) << QList<std::uint16_t>{4, 0, 0, 0, 0};
        QTest::newRow("And = Off, Report") << link({3, 9}, 5, 0, 1) << QList<std::uint16_t>{5, 1, 1, 2, 3, 9};
        QTest::newRow("single input with stored code 3") << link({7}, 3, 0, 0) << QList<std::uint16_t>{4, 0, 1, 0, 7};
        QTest::newRow("And = On, SMS") << link({1, 2, 47}, 4, 1, 0) << QList<std::uint16_t>{6, 1, 0, 1, 1, 2, 47};
        // Only a flag equal to 1 sets its bit, so SMS 2 and Report 255 leave the flag word 0.
        QTest::newRow("flag values other than 1 set no bit")
            << link({5}, 1, 2, 255) << QList<std::uint16_t>{4, 0, 1, 0, 5};
        QTest::newRow("inputs keep their order and repeats")
            << link({40, 12, 40}, 2, 1, 1) << QList<std::uint16_t>{6, 0, 0, 3, 40, 12, 40};
    }
    void outputRecord()
    {
        QFETCH(tLinkData, entry);
        QFETCH(QList<std::uint16_t>, record);
        QCOMPARE(OutputRecord(entry), record);
    }

    // Each of the 24 outputs writes one zero word: 24 × 2 = 48 bytes.
    void emptyDataIs48ZeroBytes()
    {
        QByteArray ms;
        WriteControlLogic(tLinkDat{}, ms, 0);
        QCOMPARE(ms, QByteArray(48, '\0'));
    }

    void documentedExample()
    {
        QByteArray ms;
        WriteControlLogic(exampleLinks(), ms, 0);
        QCOMPARE(ms.toHex(' '), exampleBlock().toHex(' '));
    }

    // Output 23's record starts after 23 zero words, at byte 46. The count 303 is written low byte
    // first as 2F 01, and the next word is 0 because code 2 is neither 4 nor 5. The size is 23
    // words plus a 304-word record, that is 2 × (24 + 303) bytes.
    void wordsAreLittleEndian()
    {
        tLinkDat links;
        links[23] = link(QList<std::uint8_t>(300, 1), 2, 0, 0); // count 303 = 0x012F
        QByteArray ms;
        WriteControlLogic(links, ms, 0);
        QCOMPARE(ms.size(), 2 * (24 + 303));
        QCOMPARE(ms.mid(46, 4), QByteArray::fromHex("2F010000"));
    }

    // The size is known before the block is written, so that a write can refuse a block without room.
    void blockSize_data()
    {
        // A record replaces its output's zero word, so the block grows by 2 × (inputs + 3) bytes.
        // One input gives 48 + 8; 8037 inputs give 48 + 2 × 8040 = 16128.
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("bytes");
        QTest::newRow("no inputs") << 0 << 0 << 48;
        QTest::newRow("one input") << 5 << 1 << 48 + 8;
        QTest::newRow("every input on the last output") << 23 << 48 << 48 + 2 * 51;
        QTest::newRow("8037 inputs fill the Kelvor-140's room") << 0 << 8037 << 16128;
        QTest::newRow("8038 inputs, one word past it") << 0 << 8038 << 16130;
        // The count of 70003 is more than a 16-bit word holds, yet the size still counts a word
        // for every input.
        QTest::newRow("count past 16 bits") << 7 << 70000 << 48 + 2 * 70003;
    }
    void blockSize()
    {
        QFETCH(int, output);
        QFETCH(int, inputs);
        QFETCH(int, bytes);
        tLinkDat links;
        links[output] = link(QList<std::uint8_t>(inputs, 3), 4, 0, 1);
        QByteArray ms;
        WriteControlLogic(links, ms, 0);
        QCOMPARE(ms.size(), bytes);
        // The predicted size must match what the writer actually produced.
        QCOMPARE(ControlLogicSize(links), bytes);
    }

    // A 58-byte block at offset 4 needs 62 bytes, so the 10-byte array grows to exactly that. The
    // bytes before the offset stay, and the old bytes after it are overwritten.
    void growsTheStreamPastItsEnd()
    {
        QByteArray ms(10, '\x77');
        WriteControlLogic(exampleLinks(), ms, 4);
        QCOMPARE(ms.size(), 4 + exampleBlock().size());
        QCOMPARE(ms.left(4), QByteArray(4, '\x77'));
        QCOMPARE(ms.mid(4), exampleBlock());
    }

    // With room enough the block is written in place from byte 50: the size stays 200, and the
    // bytes on both sides keep 0xAA.
    void patchesInTheMiddle()
    {
        QByteArray ms(200, '\xAA');
        WriteControlLogic(exampleLinks(), ms, 50);
        QCOMPARE(ms.size(), 200);
        QCOMPARE(ms.left(50), QByteArray(50, '\xAA'));
        QCOMPARE(ms.mid(50, exampleBlock().size()), exampleBlock());
        QCOMPARE(ms.mid(50 + exampleBlock().size()), QByteArray(200 - 50 - exampleBlock().size(), '\xAA'));
    }
};

QTEST_GUILESS_MAIN(TestControlLogic)
#include "TestControlLogic.moc"
