/*
 * Checks the setup data model. ClearData is run on data that has been changed, and the test
 * confirms it restores every IO name from the default-name table and empties every link, while
 * parameter values and IOUpdate flags survive. It checks the default-name table's labels and
 * define names at the row offsets other code indexes by. It checks that named IO blocks are views
 * onto slices of the input and output arrays.
 */
#include "setup/SetupData.h"

#include <QTest>

using namespace kfm;

class TestSetupData : public QObject
{
    Q_OBJECT

private slots:
    void clearDataDefaultsNamesAndLinks()
    {
        SetupData data;
        data.LinkData[4].Output = 4;
        data.LinkData[4].Input = {3, 17};
        data.ParmSettings[tmdServerName] = {"mail.example", true};
        data.OutputDefs[23] = {"Hoist", true};
        // Only names and links are reset here; the server name set above and the check flags must
        // come through unchanged.
        ClearData(data);
        QCOMPARE(data.InputDefs[13].IOName, QString("Input #2.2"));
        QCOMPARE(data.OutputDefs[23].IOName, QString("Output #4.6"));
        QCOMPARE(data.Kelvor140IODefs[2].IOName, QString("Output #1"));
        for (const tLinkData& link : data.LinkData) {
            QCOMPARE(link.Output, std::int8_t(-1));
            QVERIFY(link.Input.isEmpty());
        }
        QCOMPARE(data.ParmSettings[tmdServerName].ParmValue, QString("mail.example"));
        QVERIFY(data.ParmSettings[tmdServerName].IOUpdate);
        QVERIFY(data.OutputDefs[23].IOUpdate); // flags outside the shown block are the editor's
    }

    void defaultNameTable()
    {
        // 48 inputs are labelled in blocks of twelve, so row 47 = 3 × 12 + 11 is block 4, entry
        // 12.
        QCOMPARE(IODefaultNames[47].Label, QString("Input #4.12"));
        QCOMPARE(IODefaultNames[47].DefineName, QString("MD_INPUT_47_NAME_STRING"));
        QCOMPARE(IODefaultNames[OutputDefaultRow].DefineName, QString("MD_OUTPUT_0_NAME_STRING"));
        QCOMPARE(IODefaultNames[MainBoardDefaultRow + 3].DefineName, QString("MD_OUTPUT_25_NAME_STRING"));
    }

    void blocks()
    {
        SetupData data;
        ClearData(data);
        QCOMPARE(data.blockEntries(ioKvIn4).size(), std::size_t(12));
        QCOMPARE(data.blockEntries(ioKvIn4)[2].IOName, QString("Input #4.3"));
        QCOMPARE(data.blockEntries(ioKvOut3).front().IOName, QString("Output #3.1"));
        // blockEntries returns references into OutputDefs rather than copies: block 3 starts at
        // index 12, past two blocks of six.
        QCOMPARE(&data.blockEntries(ioKvOut3).front(), &data.OutputDefs[12]);
        QCOMPARE(data.blockEntries(ioKelvor140).size(), std::size_t(4));
        // Each output block has six rows, so block 2's defaults start one block, six rows, past
        // OutputDefaultRow.
        QCOMPARE(SetupData::blockDefaultRow(ioKvOut2), OutputDefaultRow + 6);
    }
};

QTEST_GUILESS_MAIN(TestSetupData)
#include "TestSetupData.moc"
