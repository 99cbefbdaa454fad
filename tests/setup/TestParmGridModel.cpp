/*
 * Tests ParmGridModel, the 21-row, 4-column grid over SetupData.ParmSettings. MenuDefsRowPntr maps
 * each row to its parameter, with tmdHeading standing for row 0 and the section headings; rowOf
 * maps a parameter back to its row. Column 1 holds captions, column 2 values and column 3 the tick
 * stored in IOUpdate. The tests also cover password masking, rebuilding with SetupParmsSG, the
 * set-all and clear-all commands, editor kinds, and the weekday dialog, which is hooked in through
 * setSelectDays and opened by ParmsSGRowChanging.
 */
#include "setup/ParmGridModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace kfm;

class TestParmGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Section headings sit at rows 1, 7, 9, 13 and 17, each followed by its parameters; row 0
    // holds the column captions.
    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("caption");
        QTest::newRow("headings") << 0 << int(tmdHeading) << "Parameter";
        QTest::newRow("eMail") << 1 << int(tmdHeading) << "eMail Settings";
        QTest::newRow("user") << 2 << int(tmdUserName) << "Server Username";
        QTest::newRow("system") << 6 << int(tmdSystemName) << "System Name/Location";
        QTest::newRow("GSM") << 7 << int(tmdHeading) << "GSM/GPRS Settings";
        QTest::newRow("pin") << 8 << int(tmdSimPin) << "SIM Pin";
        QTest::newRow("report") << 9 << int(tmdHeading) << "Report Settings";
        QTest::newRow("weekday") << 12 << int(tmdReportWeekday) << "Days of the Week to send Report";
        QTest::newRow("tech 1") << 13 << int(tmdHeading) << "Technician #1 Details";
        QTest::newRow("tech 1 mail") << 14 << int(tmdTech1Email) << "Technician eMail";
        QTest::newRow("tech 2") << 17 << int(tmdHeading) << "Technician #2 Details";
        QTest::newRow("tech 2 mobile") << 20 << int(tmdTech2Mobile) << "Technician Mobile";
    }
    void rows()
    {
        QFETCH(int, row);
        QFETCH(int, parameter);
        QFETCH(QString, caption);
        SetupData data;
        ParmGridModel model(data);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 21);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(int(model.MenuDefsRowPntr().at(row)), parameter);
        QCOMPARE(model.index(row, 1).data().toString(), caption);
        const bool heading = parameter == tmdHeading;
        // Heading rows carry a text alignment and parameter rows none.
        QCOMPARE(model.index(row, 1).data(Qt::TextAlignmentRole).isValid(), heading);
        // Section headings span all 4 columns; row 0 is also a heading but gets no span.
        QCOMPARE(model.index(row, 0).data(ParmGridModel::SpanRole).toInt(), heading && row > 0 ? 4 : 0);
        // On parameter rows only the value column is editable; captions are never editable.
        QCOMPARE(bool(model.flags(model.index(row, 2)) & Qt::ItemIsEditable), !heading);
        QVERIFY(!(model.flags(model.index(row, 1)) & Qt::ItemIsEditable));
        // Heading rows have no check box at all, not merely an unchecked one.
        QCOMPARE(model.index(row, 3).data(Qt::CheckStateRole).isValid(), !heading);
        if (!heading) {
            // A default SetupData, without ClearData, shows every value empty and unticked.
            QCOMPARE(model.index(row, 2).data().toString(), QString());
            QCOMPARE(model.index(row, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        }
    }

    void columnHeadersAreTheCaptions()
    {
        SetupData data;
        ParmGridModel model(data);
        // Columns 0 and 3 have empty captions.
        const QStringList captions{QString(), "Parameter", "Parameter Value", QString()};
        for (int col = 0; col < model.columnCount(); ++col) {
            QCOMPARE(model.headerData(col, Qt::Horizontal).toString(), captions.at(col));
            QCOMPARE(model.index(0, col).data().toString(), captions.at(col)); // drawn as row 0 too
        }
    }

    // Only the password hides behind bullets, one per character; its editor gets the text, and what
    // is typed there is stored as it is.
    void passwordShowsBullets_data()
    {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Eight characters give eight bullets; an empty password shows nothing.
        QTest::newRow("password") << int(tmdPassword) << "s3cret&x" << QString(8, QChar(0x2022));
        QTest::newRow("empty password") << int(tmdPassword) << ""
                                        << "";
        QTest::newRow("user name") << int(tmdUserName) << "s3cret&x"
                                   << "s3cret&x";
        QTest::newRow("SIM pin") << int(tmdSimPin) << "1234"
                                 << "1234";
    }
    void passwordShowsBullets()
    {
        QFETCH(int, parameter);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        SetupData data;
        ParmGridModel model(data);
        // rowOf finds the parameter's row, so the test does not depend on the row layout.
        const QModelIndex cell = model.index(model.rowOf(tMenuDefs(parameter)), ParmGridModel::ValueColumn);
        QVERIFY(model.setData(cell, value));
        QCOMPARE(data.ParmSettings[parameter].ParmValue, value);
        // Display shows the masked text while the edit role returns the raw value for the editor.
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(cell.data(Qt::EditRole).toString(), value);
    }

    void editStoresAndTicks()
    {
        SetupData data;
        ParmGridModel model(data);
        const int row = model.rowOf(tmdServerName);
        // Editing a value also ticks it.
        QVERIFY(model.setData(model.index(row, 2), "mail.example.com"));
        QCOMPARE(data.ParmSettings[tmdServerName].ParmValue, QString("mail.example.com"));
        QVERIFY(data.ParmSettings[tmdServerName].IOUpdate);
        QCOMPARE(model.index(row, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model.setData(model.index(row, 3), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!data.ParmSettings[tmdServerName].IOUpdate);
        QVERIFY(!model.setData(model.index(1, 2), "heading")); // heading rows hold no value
        // Rebuilding the grid reads the stored value back from the data.
        model.SetupParmsSG();
        QCOMPARE(model.index(row, 2).data().toString(), QString("mail.example.com"));
    }

    void rebuildKeepsTicks()
    {
        SetupData data;
        ParmGridModel model(data);
        // The tick is set through the check column before the rebuild.
        model.setData(model.index(model.rowOf(tmdTech2Name), 3), Qt::Checked, Qt::CheckStateRole);
        model.SetupParmsSG();
        QCOMPARE(model.index(model.rowOf(tmdTech2Name), 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void setAndClearAllChecks()
    {
        SetupData data;
        ParmGridModel model(data);
        model.SetAllChecksClick();
        // ParmSettings includes the heading entry, which set-all ticks as well.
        for (const auto& p : data.ParmSettings)
            QVERIFY(p.IOUpdate); // the heading entry too
        model.ClearAllChecksClick();
        for (const auto& p : data.ParmSettings)
            QVERIFY(!p.IOUpdate);
    }

    void editorKinds()
    {
        SetupData data;
        ParmGridModel model(data);
        // Editor kind depends on both column and row: the value column of report time gets a time
        // editor, its caption column none.
        QCOMPARE(model.ParmsSGGetEditorType(2, model.rowOf(tmdReportTime)), ParmGridModel::EditorKind::Time);
        QCOMPARE(model.ParmsSGGetEditorType(2, model.rowOf(tmdReportAddress)), ParmGridModel::EditorKind::Text);
        QCOMPARE(model.ParmsSGGetEditorType(1, model.rowOf(tmdReportTime)), ParmGridModel::EditorKind::None);
    }

    // The stored text is read as a number: leading zeros drop ("007" shows 7), empty or
    // non-numeric text gives 0, and only the low 16 bits count (65601 = 65536 + 65 shows 65). The
    // result is written back as decimal even when the dialog closes without a click, so "007"
    // becomes "7". Choosing 254 clears bit 0 of 255 and keeps the higher bits.
    void weekdaySelection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen"); // -1: closed without a click
        QTest::addColumn<QString>("written");
        QTest::newRow("65 unchanged") << "65" << 65 << -1 << "65";
        QTest::newRow("leading zeros") << "007" << 7 << -1 << "7";
        QTest::newRow("empty") << "" << 0 << -1 << "0";
        QTest::newRow("no number") << "Mon" << 0 << -1 << "0";
        QTest::newRow("high bits kept") << "255" << 255 << (255 & ~1) << "254";
        QTest::newRow("all cleared") << "127" << 127 << 0 << "0";
        QTest::newRow("low 16 bits") << "65601" << 65 << -1 << "65";
    }
    void weekdaySelection()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        SetupData data;
        data.ParmSettings[tmdReportWeekday] = {stored, true};
        ParmGridModel model(data);
        int seen = -1;
        int dialogs = 0;
        // The callback gets the days by reference and changes them only when the row gives a
        // choice.
        model.setSelectDays([&](std::uint16_t& days) {
            ++dialogs;
            seen = days;
            if (chosen >= 0)
                days = static_cast<std::uint16_t>(chosen);
        });
        const int row = model.rowOf(tmdReportWeekday);
        // Moving past the weekday row to the one after it does not open the dialog; landing on it
        // does.
        model.ParmsSGRowChanging(row - 1, row + 1);
        QCOMPARE(dialogs, 0);
        model.ParmsSGRowChanging(row - 1, row);
        QCOMPARE(dialogs, 1);
        QCOMPARE(seen, shown);
        QCOMPARE(data.ParmSettings[tmdReportWeekday].ParmValue, written);
        QCOMPARE(model.index(row, 2).data().toString(), written);
        // The dialog writes the value but leaves the tick as it was.
        QVERIFY(data.ParmSettings[tmdReportWeekday].IOUpdate); // untouched
        model.ParmsSGRowChanging(row, row);
        QCOMPARE(dialogs, 2); // every entry into the row opens it again
    }
};

// GUI-less main is enough, since only models are tested.
QTEST_GUILESS_MAIN(TestParmGridModel)
#include "TestParmGridModel.moc"
