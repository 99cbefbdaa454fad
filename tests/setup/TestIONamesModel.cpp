/*
 * Tests IONamesModel, the grid of I/O names for the block picked with IONameRGClick. The model
 * edits a SetupData in place and takes its confirmations from FakeDialogs, which records each
 * message box and supplies a queued answer. Row 0 repeats the headings and later rows hold the
 * entries: column 0 numbers them, column 1 gives the label, column 2 the name and column 3 the
 * tick stored in IOUpdate. The tests cover block layout, rename and tick, the tick commands for
 * one block and for all blocks, default names behind a warning, and dragging a name out as a copy.
 */
#include "fakes/FakeDialogs.h"
#include "setup/IONameMime.h"
#include "setup/IONamesModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// Counts ticks over the input, output and Kelvor140 lists only; parameter ticks are left out. Each
// bool adds 0 or 1.
int tickedEntries(const SetupData& data)
{
    int n = 0;
    for (const auto& e : data.InputDefs)
        n += e.IOUpdate;
    for (const auto& e : data.OutputDefs)
        n += e.IOUpdate;
    for (const auto& e : data.Kelvor140IODefs)
        n += e.IOUpdate;
    return n;
}

} // namespace

class TestIONamesModel : public QObject
{
    Q_OBJECT

private slots:
    // Row counts include the heading row: a KvIn block has 12 entries plus heading (13), KvOut #3
    // has 6 plus heading (7), Kelvor140 has 4 plus heading (5). For KvIn and KvOut the board is
    // the block number minus one, while Kelvor140's 1 is the value left by the KvIn #2 click.
    void blocks_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("numberHeading");
        QTest::addColumn<QString>("nameHeading");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::addColumn<int>("board");
        QTest::newRow("KvIn #1") << 0 << 13 << "Input No."
                                 << "Input Name"
                                 << "Input #1.1"
                                 << "Input #1.12" << 0;
        QTest::newRow("KvIn #4") << 3 << 13 << "Input No."
                                 << "Input Name"
                                 << "Input #4.1"
                                 << "Input #4.12" << 3;
        QTest::newRow("KvOut #3") << 6 << 7 << "Output No."
                                  << "Output Name"
                                  << "Output #3.1"
                                  << "Output #3.6" << 2;
        QTest::newRow("Kelvor140") << 8 << 5 << "IO No."
                                   << "IO Name"
                                   << "Input #1"
                                   << "Output #2" << 1;
    }
    void blocks()
    {
        QFETCH(int, item);
        QFETCH(int, rows);
        QFETCH(QString, numberHeading);
        QFETCH(QString, nameHeading);
        QFETCH(QString, firstLabel);
        QFETCH(QString, lastLabel);
        QFETCH(int, board);
        SetupData data;
        ClearData(data);
        // KvOut blocks hold six outputs each, so index 12 is the first entry of KvOut #3, checked
        // for item 6 below.
        data.OutputDefs[12].IOName = "Slew left";
        FakeDialogs dialogs;
        IONamesModel model(data, dialogs);
        // The tester checks the model's structural rules on every change and reports breaches as
        // test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.IONameRGClick(1); // KvIn #2 first: the main board keeps its board number
        model.IONameRGClick(item);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.index(0, 1).data().toString(), numberHeading);
        QCOMPARE(model.index(0, 2).data().toString(), nameHeading);
        // The same headings as column headers, which a screen reader reads.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), numberHeading);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), nameHeading);
        // Only the number and name columns have header text.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString());
        // Column 0 numbers entry rows from 1, the heading row being row 0.
        QCOMPARE(model.index(1, 0).data().toString(), QString("1"));
        QCOMPARE(model.index(1, 1).data().toString(), firstLabel);
        QCOMPARE(model.index(rows - 1, 1).data().toString(), lastLabel);
        QCOMPARE(int(model.AplBoardNo), board);
        if (item == 6)
            QCOMPARE(model.index(1, 2).data().toString(), QString("Slew left"));
        // A click with -1 leaves the chosen block as it was.
        model.IONameRGClick(-1);
        QCOMPARE(int(model.block()), item);
    }

    void renameStoresAndTicks()
    {
        SetupData data;
        ClearData(data);
        FakeDialogs dialogs;
        IONamesModel model(data, dialogs);
        QSignalSpy edited(&model, &IONamesModel::nameEdited);
        model.IONameRGClick(3);
        // KvIn #4 starts at input 36 (three blocks of 12), so row 3 is 36 + 3 - 1 = 38.
        QVERIFY(model.setData(model.index(3, 2), "Outrigger"));
        QCOMPARE(data.InputDefs[38].IOName, QString("Outrigger"));
        QVERIFY(data.InputDefs[38].IOUpdate);
        QCOMPARE(model.index(3, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(edited.count(), 1);
        // An empty name is accepted and stored as empty.
        QVERIFY(model.setData(model.index(3, 2), QString()));
        QCOMPARE(data.InputDefs[38].IOName, QString());
        QVERIFY(model.setData(model.index(3, 3), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!data.InputDefs[38].IOUpdate);
        // The heading row refuses edits.
        QVERIFY(!model.setData(model.index(0, 2), "heading"));
    }

    void checkCommands_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("ticked");
        // Totals: Kelvor140 has 4 entries, a KvOut block 6, all lists together 76; clearing KvIn
        // #1 then removes its 12, leaving 64.
        QTest::newRow("set block Kelvor140") << 8 << "set" << 4;
        QTest::newRow("set block KvOut #2") << 5 << "set" << 6;
        QTest::newRow("set all") << 0 << "setAll" << 76;
        QTest::newRow("set all, clear KvIn #1") << 0 << "setAll clear" << 64;
        QTest::newRow("set all, clear all") << 0 << "setAll clearAll" << 0;
    }
    void checkCommands()
    {
        QFETCH(int, item);
        QFETCH(QString, command);
        QFETCH(int, ticked);
        SetupData data;
        FakeDialogs dialogs;
        IONamesModel model(data, dialogs);
        model.IONameRGClick(item);
        // Commands run in the written order; unknown words are ignored.
        for (const QString& c : command.split(' ')) {
            if (c == "set")
                model.SetAllChecks1Click();
            else if (c == "clear")
                model.ClearAllChecks1Click();
            else if (c == "setAll")
                model.SetAllChecksAllBlocks1Click();
            else if (c == "clearAll")
                model.ClearAllChecksAllBlocks1Click();
        }
        QCOMPARE(tickedEntries(data), ticked);
        // Both the first and the last Kelvor140 entries must be ticked, not just four anywhere.
        if (item == 8)
            QVERIFY(data.Kelvor140IODefs[0].IOUpdate && data.Kelvor140IODefs[3].IOUpdate);
    }

    void defaultNames_data()
    {
        QTest::addColumn<bool>("allBlocks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("done");
        // Only Ok overrides the names; No, Cancel, and the fake's own answer when none is queued
        // leave them.
        QTest::newRow("block OK") << false << int(Ok) << true;
        QTest::newRow("block No") << false << int(No) << false;
        QTest::newRow("block default") << false << int(NoButton) << false;
        QTest::newRow("all OK") << true << int(Ok) << true;
        QTest::newRow("all No") << true << int(No) << false;
        QTest::newRow("all Cancel") << true << int(Cancel) << false;
    }
    void defaultNames()
    {
        QFETCH(bool, allBlocks);
        QFETCH(int, answer);
        QFETCH(bool, done);
        SetupData data;
        ClearData(data);
        data.OutputDefs[7] = {"Luffing", true};  // KvOut #2, shown
        data.InputDefs[0] = {"Emergency", true}; // another block
        FakeDialogs dialogs;
        IONamesModel model(data, dialogs);
        model.IONameRGClick(5);
        // With NoButton no answer is queued, so the model gets whatever the fake returns by
        // default.
        if (answer != NoButton)
            dialogs.setNextAnswer(static_cast<MsgButton>(answer));
        allBlocks ? model.DefaultAllnamesAllBlocks1Click() : model.DefaultAllnamesCurBlk1Click();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).kind, MsgKind::Warning);
        QCOMPARE(dialogs.shown.at(0).text, allBlocks
                                               ? QString("Are you sure you want to override all Names in All Blocks?")
                                               : QString("Are you sure you want to override all Names?"));
        // The warning offers No and Ok with No as default, so an accidental Enter keeps the names.
        QCOMPARE(dialogs.shown.at(0).buttons, MsgButtons(No | Ok));
        QCOMPARE(dialogs.shown.at(0).defaultButton, No);
        // On Ok the second entry of KvOut #2 (output 7) gets its default label as name, and its
        // tick is cleared.
        QCOMPARE(data.OutputDefs[7].IOName, done ? QString("Output #2.2") : QString("Luffing"));
        QCOMPARE(model.index(2, 2).data().toString(), data.OutputDefs[7].IOName);
        QCOMPARE(data.OutputDefs[7].IOUpdate, !done);
        // Input 0 lies in another block, so only the all-blocks command resets it.
        QCOMPARE(data.InputDefs[0].IOName, done && allBlocks ? QString("Input #1.1") : QString("Emergency"));
        QVERIFY(data.InputDefs[0].IOUpdate); // other blocks keep their ticks
    }

    void dragCarriesBlockAndRow()
    {
        SetupData data;
        ClearData(data);
        FakeDialogs dialogs;
        IONamesModel model(data, dialogs);
        // Item 6 is KvOut #3.
        model.IONameRGClick(6);
        // Row 4 of KvOut #3 is output 12 + 4 - 1 = 15.
        std::unique_ptr<QMimeData> mime(model.mimeData({model.index(4, 2)}));
        QVERIFY(mime);
        // The custom MIME payload carries block and row; the plain text carries the label.
        const auto drag = DecodeIONameDrag(mime->data(IONameMimeType));
        QVERIFY(drag);
        QCOMPARE(drag->block, ioKvOut3);
        QCOMPARE(drag->row, 4);
        QCOMPARE(mime->text(), QString("Output #3.4"));
        // A heading-row index yields no MIME data.
        QVERIFY(!model.mimeData({model.index(0, 2)}));
        QCOMPARE(model.supportedDragActions(), Qt::DropActions(Qt::CopyAction));
        // The grid only gives names away; it accepts no drops.
        QVERIFY(!model.canDropMimeData(mime.get(), Qt::CopyAction, 1, 2, {}));
        QVERIFY(!(model.flags(model.index(1, 2)) & Qt::ItemIsDropEnabled));
        QCOMPARE(data.OutputDefs[15].IOName, QString("Output #3.4")); // a copy: the name stays
    }
};

QTEST_GUILESS_MAIN(TestIONamesModel)
#include "TestIONamesModel.moc"
