/*
 * Tests IOLinkGridModel, the Qt item model behind the link grid. DisplayLinks rebuilds the rows
 * from LinkData in output order: one row per input of each assigned output, one row for an
 * assigned output with no inputs, and an empty last row. Cells are then read through Qt roles and
 * the model's own roles for colours, spans and link choices. Edits flow back into the shared
 * SetupData through setData, for the link text and the SMS and Report check boxes. Dragged input
 * and output names come in through IOLinkSGOleDrop or dropMimeData. A QAbstractItemModelTester
 * watches each model, and FakeDialogs records the messages a refused drop shows.
 */
#include "LinkTestData.h"
#include "fakes/FakeDialogs.h"
#include "links/IOLinkGridModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QTest>

using namespace kfm;
using Model = IOLinkGridModel;

namespace {

QString text(const Model& model, int row, int column)
{
    // Returns an empty string for cells without text.
    return model.data(model.index(row, column)).toString();
}

QVariant colour(const Model& model, int row, int column)
{
    // Gives the background as an RGB number, or an invalid QVariant where the cell keeps the
    // default colour.
    return model.data(model.index(row, column), Model::BackgroundRgbRole);
}

// Keeps only the merged-cell spans in one column, so each assertion checks that column's merges
// alone.
QList<Model::Span> spansOf(const Model& model, int column)
{
    QList<Model::Span> result;
    for (const Model::Span& span : model.spans()) {
        if (span.column == column)
            result << span;
    }
    return result;
}

} // namespace

class TestIOLinkGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets fresh data and a new model. The tester is created right after the model,
    // checks the model's consistency as it changes, and fails the running test through QtTest.
    void init()
    {
        m_data = namedSetupData();
        m_dialogs = {};
        m_model = std::make_unique<Model>(m_data, m_dialogs);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Output 3 keeps its unassigned Output, so its inputs make no row. Only the empty row remains,
    // with no text or colour, and TempInputArray, which has one entry per data row, is empty.
    void noLinkShowsOneEmptyRow()
    {
        m_data.LinkData[3].Input = {4, 5}; // not a link while its output is unassigned
        m_model->DisplayLinks();
        QCOMPARE(m_model->rowCount(), 1);
        QVERIFY(m_model->TempInputArray().isEmpty());
        for (int column = 0; column < Model::ColumnCount; ++column) {
            QCOMPARE(text(*m_model, 0, column), QString());
            QVERIFY(!colour(*m_model, 0, column).isValid());
        }
    }

    // Captions come from the display role and widths from SizeHintRole. Starting the total at 25,
    // the widths add up to 775.
    void headerCaptionsAndWidths()
    {
        const QStringList captions{"#", "Input Board", "Input", "Link", "Output", "Output Board", "SMS", "Report", "#"};
        const QList<int> widths{30, 100, 150, 100, 150, 100, 50, 50, 20};
        int total = 25;
        for (int c = 0; c < Model::ColumnCount; ++c) {
            QCOMPARE(m_model->headerData(c, Qt::Horizontal).toString(), captions[c]);
            QCOMPARE(m_model->headerData(c, Qt::Horizontal, Qt::SizeHintRole).toSize().width(), widths[c]);
            total += widths[c];
        }
        QCOMPARE(total, 775);
    }

    // An output with no inputs still takes a row, which TempInputArray marks with -1. The row
    // shows code 0 as On = On, the name from OutputDefs and the 1-based number 9. It has no row
    // number, input, colours, check boxes or editable link list.
    void outputWithoutInputs()
    {
        m_data.OutputDefs[8].IOName = "Slew Brake";
        assign(m_data, 8, {});
        m_model->DisplayLinks();
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_model->TempInputArray(), QList<int>{-1});
        QCOMPARE(text(*m_model, 0, Model::ColLink), QString("On = On"));
        QCOMPARE(text(*m_model, 0, Model::ColOutput), QString("Slew Brake"));
        QCOMPARE(text(*m_model, 0, Model::ColOutputBoard), QString("KvOut #2"));
        QCOMPARE(text(*m_model, 0, Model::ColOutputNo), QString("9"));
        QCOMPARE(text(*m_model, 0, Model::ColNo), QString());
        QCOMPARE(text(*m_model, 0, Model::ColInput), QString());
        for (int column = 0; column < Model::ColumnCount; ++column)
            QVERIFY(!colour(*m_model, 0, column).isValid());
        QVERIFY(!m_model->data(m_model->index(0, Model::ColSMS), Qt::CheckStateRole).isValid());
        QVERIFY(!(m_model->flags(m_model->index(0, Model::ColLink)) & Qt::ItemIsEditable));
        QVERIFY(!m_model->data(m_model->index(0, Model::ColLink), Model::LinkChoicesRole).isValid());
    }

    // Codes 0 to 5 are On = On, On = Off, Or = On, Or = Off, And = On and And = Off. With no
    // inputs, code 1 stays and code 5 becomes 0. With one input, code 5 becomes 0. With two
    // inputs, code 1 becomes 2. Codes 3 and 5 stay with two or more inputs.
    void linkCodeNormalisedOnDisplay_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no inputs, On = Off kept") << 0 << 1 << 1 << "On = Off";
        QTest::newRow("no inputs, And = Off") << 0 << 5 << 0 << "On = On";
        QTest::newRow("second input to On = Off") << 2 << 1 << 2 << "Or = On";
        QTest::newRow("one input left of And = Off") << 1 << 5 << 0 << "On = On";
        QTest::newRow("two inputs, And = Off kept") << 2 << 5 << 5 << "And = Off";
        QTest::newRow("three inputs, Or = Off kept") << 3 << 3 << 3 << "Or = Off";
    }
    void linkCodeNormalisedOnDisplay()
    {
        QFETCH(int, inputs);
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(QString, caption);
        assign(m_data, 0, QList<std::uint8_t>(inputs, 3), stored);
        m_model->DisplayLinks();
        // DisplayLinks writes the adjusted code back into LinkData, so it changes more than the
        // caption.
        QCOMPARE(int(m_data.LinkData[0].Link), shown);
        QCOMPARE(text(*m_model, 0, Model::ColLink), caption);
    }

    // Row 0 is output 2 (input 1); rows 1 to 3 are output 4 (inputs 13, 30, 47); row 4 is output 7
    // (input 0). Rows 5 and 6 are output 20 (inputs 2, 3), row 7 is output 23 with none, and row 8
    // is empty. Link, Output, SMS and Report merge only over outputs with several rows, so spans
    // start at rows 1 and 5. RowSpanRole on a span's first row gives the same height.
    void threeInputsMergeLinkOutputAndBoxes()
    {
        assign(m_data, 2, {1}, 0, 1, 0);
        assign(m_data, 4, {13, 30, 47}, 4, 0, 1);
        assign(m_data, 7, {0});
        assign(m_data, 20, {2, 3}, 2);
        assign(m_data, 23, {});
        m_model->DisplayLinks();
        QCOMPARE(m_model->rowCount(), 9);
        QCOMPARE(m_model->TempInputArray(), (QList<int>{1, 13, 30, 47, 0, 2, 3, -1}));
        for (const int column : {Model::ColLink, Model::ColOutput, Model::ColSMS, Model::ColReport})
            QCOMPARE(spansOf(*m_model, column), (QList<Model::Span>{{1, column, 3}, {5, column, 2}}));
        QCOMPARE(m_model->data(m_model->index(1, Model::ColLink), Model::RowSpanRole).toInt(), 3);
        // Output Board over each run of one block; the last run (outputs 21 and 24) included.
        QCOMPARE(spansOf(*m_model, Model::ColOutputBoard),
                 (QList<Model::Span>{{0, Model::ColOutputBoard, 4}, {5, Model::ColOutputBoard, 3}}));
        // Row 4 is output 7 on KvOut #2, and row 7 is output 23 on KvOut #4.
        QCOMPARE(text(*m_model, 4, Model::ColOutputBoard), QString("KvOut #2"));
        QCOMPARE(text(*m_model, 7, Model::ColOutputBoard), QString("KvOut #4"));
        // Each input row carries its own number, input and the output's key.
        QCOMPARE(text(*m_model, 3, Model::ColNo), QString("4"));
        QCOMPARE(text(*m_model, 3, Model::ColInputBoard), QString("KvIn #4"));
        QCOMPARE(text(*m_model, 3, Model::ColInput), QString("Input #4.12"));
        QCOMPARE(text(*m_model, 3, Model::ColOutputNo), QString("5"));
        // Row 1 shows output 4's code 4 as And = On. Its check boxes read Report 1 and SMS 0, and
        // row 0 shows output 2's SMS as checked.
        QCOMPARE(text(*m_model, 1, Model::ColLink), QString("And = On"));
        QCOMPARE(m_model->data(m_model->index(1, Model::ColReport), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m_model->data(m_model->index(1, Model::ColSMS), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m_model->data(m_model->index(0, Model::ColSMS), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(text(*m_model, 8, Model::ColOutputNo), QString()); // the empty last row
    }

    // For output 13 every output-side column shows 0x00FFFF, while the input board, input line and
    // output board each take their own table colour. The row number column keeps the default.
    void cellColours_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        // Row of input 21 (board 2, line 9) driving output 13 (board 3, line 1).
        QTest::newRow("row number keeps the default") << int(Model::ColNo) << QVariant();
        QTest::newRow("input board") << int(Model::ColInputBoard) << QVariant(quint32(0xFFFF00));
        QTest::newRow("input line 9 is the highlight") << int(Model::ColInput) << QVariant(Model::HighlightColour);
        QTest::newRow("link") << int(Model::ColLink) << QVariant(quint32(0x00FFFF));
        QTest::newRow("output") << int(Model::ColOutput) << QVariant(quint32(0x00FFFF));
        QTest::newRow("output board 3") << int(Model::ColOutputBoard) << QVariant(quint32(0xA0A0A4));
        QTest::newRow("SMS") << int(Model::ColSMS) << QVariant(quint32(0x00FFFF));
        QTest::newRow("Report") << int(Model::ColReport) << QVariant(quint32(0x00FFFF));
        QTest::newRow("output number") << int(Model::ColOutputNo) << QVariant(quint32(0x00FFFF));
    }
    void cellColours()
    {
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        assign(m_data, 13, {21});
        m_model->DisplayLinks();
        QCOMPARE(colour(*m_model, 0, column), expected);
    }

    // Row 0 is output 0 with input 4, and rows 1 to 3 are output 23 with inputs 47, 10 and 40, so
    // both the lowest and highest numbers reach the colour tables.
    void colourTablesWrap()
    {
        assign(m_data, 23, {47, 10, 40});
        assign(m_data, 0, {4});
        m_model->DisplayLinks();
        QCOMPARE(colour(*m_model, 0, Model::ColInput).value<quint32>(), quint32(0xC0C0C0)); // line 4 grey
        QCOMPARE(colour(*m_model, 0, Model::ColLink).value<quint32>(), quint32(0xC0C0C0));  // output line 0 grey
        QCOMPARE(colour(*m_model, 0, Model::ColOutputBoard).value<quint32>(), quint32(0xC0DCC0));
        QCOMPARE(colour(*m_model, 1, Model::ColInput).value<quint32>(), quint32(0xFFE4B5));    // line 11
        QCOMPARE(colour(*m_model, 1, Model::ColInputBoard), QVariant(Model::HighlightColour)); // board 4
        QCOMPARE(colour(*m_model, 2, Model::ColInput).value<quint32>(), quint32(0xF5F5DC));    // line 10
        QCOMPARE(colour(*m_model, 1, Model::ColOutput).value<quint32>(), quint32(0xFF00FF));   // output line 5
    }

    // A row whose output has one input offers the two On texts; two or more inputs offer the four
    // Or and And texts, in code order. Only the link column is editable. setData takes an integer
    // 0 or a text. Editing row 2 changes output 2, whose shared link cell on row 1 then reads And
    // = On. On = Off is not in that row's list and is refused, as is the integer 4, so the code
    // stays 4.
    void linkListOffersTwoOrFourTexts()
    {
        assign(m_data, 1, {5}, 1);
        assign(m_data, 2, {5, 6});
        m_model->DisplayLinks();
        QCOMPARE(m_model->data(m_model->index(0, Model::ColLink), Model::LinkChoicesRole).toStringList(),
                 (QStringList{"On = On", "On = Off"}));
        QCOMPARE(m_model->data(m_model->index(1, Model::ColLink), Model::LinkChoicesRole).toStringList(),
                 (QStringList{"Or = On", "Or = Off", "And = On", "And = Off"}));
        QVERIFY(m_model->flags(m_model->index(1, Model::ColLink)) & Qt::ItemIsEditable);
        QVERIFY(!(m_model->flags(m_model->index(1, Model::ColOutput)) & Qt::ItemIsEditable));
        QVERIFY(!(m_model->flags(m_model->index(1, Model::ColInput)) & Qt::ItemIsEditable));

        QVERIFY(m_model->setData(m_model->index(0, Model::ColLink), 0));
        QCOMPARE(int(m_data.LinkData[1].Link), 0);
        QVERIFY(m_model->setData(m_model->index(2, Model::ColLink), QString("And = On")));
        QCOMPARE(int(m_data.LinkData[2].Link), 4);
        QCOMPARE(text(*m_model, 1, Model::ColLink), QString("And = On"));
        QVERIFY(!m_model->setData(m_model->index(1, Model::ColLink), QString("On = Off")));
        QVERIFY(!m_model->setData(m_model->index(1, Model::ColLink), 4));
        QCOMPARE(int(m_data.LinkData[2].Link), 4);
    }

    // Rows 0 and 1 both belong to output 6, so a check box on either row sets the output's flag to
    // 1, and unchecking SMS on row 0 clears it. The empty row 2 refuses the change.
    void checkBoxesSetTheFlags()
    {
        assign(m_data, 6, {1, 2}, 2, 0, 0);
        m_model->DisplayLinks();
        QVERIFY(m_model->flags(m_model->index(1, Model::ColSMS)) & Qt::ItemIsUserCheckable);
        QVERIFY(m_model->setData(m_model->index(1, Model::ColSMS), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(m_model->setData(m_model->index(0, Model::ColReport), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(int(m_data.LinkData[6].SMS), 1);
        QCOMPARE(int(m_data.LinkData[6].Report), 1);
        QVERIFY(m_model->setData(m_model->index(0, Model::ColSMS), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(int(m_data.LinkData[6].SMS), 0);
        QVERIFY(!m_model->setData(m_model->index(2, Model::ColSMS), Qt::Checked, Qt::CheckStateRole));
    }

    void dropAssignsOrLinks_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<int>("output");
        QTest::addColumn<QList<std::uint8_t>>("inputs");
        // Output 0 holds input 3 on row 0; row 1 is the empty last row.
        QTest::newRow("KvOut #2 line 3 on the empty row") << int(ioKvOut2) << 3 << 1 << 8 << QList<std::uint8_t>{};
        QTest::newRow("KvOut #2 line 3 on a linked row") << int(ioKvOut2) << 3 << 0 << 8 << QList<std::uint8_t>{};
        QTest::newRow("KvOut #2 line 3 below the rows") << int(ioKvOut2) << 3 << -1 << 8 << QList<std::uint8_t>{};
        QTest::newRow("KvOut #4 line 6") << int(ioKvOut4) << 6 << 0 << 23 << QList<std::uint8_t>{};
        QTest::newRow("KvIn #4 line 12 onto output 1") << int(ioKvIn4) << 12 << 0 << 0 << QList<std::uint8_t>{3, 47};
        QTest::newRow("KvIn #1 line 4 again") << int(ioKvIn1) << 4 << 0 << 0 << QList<std::uint8_t>{3, 3};
    }
    void dropAssignsOrLinks()
    {
        QFETCH(int, block);
        QFETCH(int, line);
        QFETCH(int, targetRow);
        QFETCH(int, output);
        QFETCH(QList<std::uint8_t>, inputs);
        assign(m_data, 0, {3});
        m_model->DisplayLinks();
        QVERIFY(m_model->IOLinkSGOleDrop({tIOBlock(block), line}, targetRow));
        QCOMPARE(int(m_data.LinkData[output].Output), output);
        // Only output 0 can gain inputs here; a newly assigned output must have none.
        QCOMPARE(m_data.LinkData[output].Input, output == 0 ? inputs : QList<std::uint8_t>{});
        QVERIFY(m_dialogs.shown.isEmpty());
        // The grid was rebuilt: the output's number is shown.
        bool shown = false;
        for (int row = 0; row < m_model->rowCount(); ++row)
            shown = shown || text(*m_model, row, Model::ColOutputNo) == QString::number(output + 1);
        QVERIFY(shown);
    }

    // Dropping an output that is already assigned leaves its inputs, code and flags as they were.
    void droppingAnAssignedOutputKeepsItsLink()
    {
        assign(m_data, 8, {1, 2}, 3, 1, 1);
        const tLinkData before = m_data.LinkData[8];
        m_model->DisplayLinks();
        QVERIFY(m_model->IOLinkSGOleDrop({ioKvOut2, 3}, 0));
        QCOMPARE(m_data.LinkData[8], before);
    }

    // An input needs an output. Dropped on the empty row 1 or below the rows, it shows Set an
    // Output first with only Ok and changes nothing.
    void inputOnTheEmptyRowAsksForAnOutput()
    {
        assign(m_data, 0, {3});
        m_model->DisplayLinks();
        const tLinkDat before = m_data.LinkData;
        m_model->IOLinkSGOleDrop({ioKvIn2, 1}, 1);
        m_model->IOLinkSGOleDrop({ioKvIn2, 1}, -1);
        QCOMPARE(m_dialogs.texts(), (QStringList{"Set an Output first", "Set an Output first"}));
        QCOMPARE(m_dialogs.shown[0].kind, MsgKind::Information);
        QCOMPARE(m_dialogs.shown[0].buttons, MsgButtons(Ok));
        QVERIFY(m_data.LinkData == before);
    }

    // With 47 inputs an output takes one more, reaching InputCount. The next drop still returns
    // true but adds nothing, and an Information message names the output (1-based) and the limit
    // of 48.
    void anOutputTakesNoMoreInputsThanThereAre()
    {
        assign(m_data, 4, QList<std::uint8_t>(InputCount - 1, 7));
        m_model->DisplayLinks();
        QVERIFY(m_model->IOLinkSGOleDrop({ioKvIn1, 2}, 0));
        QCOMPARE(m_data.LinkData[4].Input.size(), InputCount);
        QVERIFY(m_dialogs.shown.isEmpty());
        const tLinkDat before = m_data.LinkData;
        QVERIFY(m_model->IOLinkSGOleDrop({ioKvIn1, 2}, 0));
        QVERIFY(m_data.LinkData == before);
        QCOMPARE(m_dialogs.texts(), QStringList{"Output #5 already has 48 inputs, the most one output can take"});
        QCOMPARE(m_dialogs.shown[0].kind, MsgKind::Information);
    }

    void refusedDrops_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("line");
        QTest::newRow("main board input") << int(ioKelvor140) << 1;
        QTest::newRow("main board output") << int(ioKelvor140) << 3;
        QTest::newRow("row past an output block") << int(ioKvOut1) << 7;
        QTest::newRow("row past an input block") << int(ioKvIn3) << 13;
    }
    void refusedDrops()
    {
        QFETCH(int, block);
        QFETCH(int, line);
        assign(m_data, 0, {3});
        m_model->DisplayLinks();
        const tLinkDat before = m_data.LinkData;
        QVERIFY(!m_model->IOLinkSGOleDrop({tIOBlock(block), line}, 0));
        QVERIFY(m_data.LinkData == before);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void dropMimeDataDecodesThePayload()
    {
        assign(m_data, 0, {});
        m_model->DisplayLinks();
        QMimeData mime;
        mime.setData(IONameMimeType, EncodeIONameDrag({ioKvIn4, 12}));
        QVERIFY(m_model->canDropMimeData(&mime, Qt::CopyAction, -1, -1, m_model->index(0, 2)));
        QVERIFY(m_model->dropMimeData(&mime, Qt::CopyAction, -1, -1, m_model->index(0, 2)));
        QCOMPARE(m_data.LinkData[0].Input, QList<std::uint8_t>{47});

        QMimeData mainBoard;
        mainBoard.setData(IONameMimeType, EncodeIONameDrag({ioKelvor140, 1}));
        QVERIFY(!m_model->canDropMimeData(&mainBoard, Qt::CopyAction, -1, -1, m_model->index(0, 2)));
        QMimeData plainText;
        plainText.setText("Input #4.12");
        QVERIFY(!m_model->dropMimeData(&plainText, Qt::CopyAction, -1, -1, m_model->index(0, 2)));
        QCOMPARE(m_data.LinkData[0].Input, QList<std::uint8_t>{47});
    }

    // Input 200 and code 9 lie outside anything the grid offers. The row still gets an input
    // colour but empty input, board and link texts, and no editable link cell. Row 1, with input
    // 2, keeps its link list.
    void valuesOnlyAFileCanBringDoNotBreakTheGrid()
    {
        assign(m_data, 5, {200, 2}, 9);
        m_model->DisplayLinks();
        QCOMPARE(text(*m_model, 0, Model::ColInput), QString());
        QCOMPARE(text(*m_model, 0, Model::ColInputBoard), QString());
        QCOMPARE(text(*m_model, 0, Model::ColLink), QString());
        QVERIFY(colour(*m_model, 0, Model::ColInput).isValid());
        // No link list for an input without a name; the row with a real input keeps its list.
        QVERIFY(!(m_model->index(0, Model::ColLink).flags() & Qt::ItemIsEditable));
        QVERIFY(m_model->index(1, Model::ColLink).flags() & Qt::ItemIsEditable);
    }

private:
    SetupData m_data;
    test::FakeDialogs m_dialogs;
    std::unique_ptr<Model> m_model;
    // Declared after m_model so it is destroyed first, while the model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_GUILESS_MAIN(TestIOLinkGridModel)
#include "TestIOLinkGridModel.moc"
