/*
 * Tests the two read-only table models that show what a read stick holds, and the texts that
 * describe its parameter file. Rig writes a stick folder and a PC firmware catalogue into
 * temporary folders, then reads them once with ReadStickContents against a setup. Each model test
 * passes that result to the model through setContents and checks single cells by row, column and
 * role. A QAbstractItemModelTester watches each model for breaches of Qt's model rules for the
 * whole test.
 */
#include "StickContentsFixtures.h"
#include "firmware/StickContents.h"
#include "firmware/StickFirmwareModel.h"
#include "firmware/StickSlotsModel.h"
#include "setup/ParmGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// A stick folder with the Kelvor-In firmware older than the PC's and a parameter file of two slots,
// one of them the password, beside a setup whose password differs.
struct Rig
{
    // Both folders are deleted with the Rig, so every test starts from empty folders.
    QTemporaryDir stick;
    QTemporaryDir pc;
    SetupData setup;
    // Assigned only at the end of the constructor, once every file it reads has been written.
    StickContents contents;

    Rig()
    {
        ClearData(setup);
        // Four characters here against six on the stick, so the masked columns can be told apart:
        // four bullets for the setup, six for the stick.
        setup.ParmSettings[tmdPassword] = {"pass", true};
        // Stick version 110 against PC version 120 is what makes the row read "1.10", "1.20" and
        // "older".
        WriteFile(StickFirmwarePath(stick.path(), stKelvorIn), FirmwareWithVersion(stKelvorIn, 110));
        // Two CRLF lines: slot 2 carries the password and slot 89 an output name; every other slot
        // is absent from the stick.
        WriteFile(StickParameterPath(stick.path()), "MD:2:secret\r\nMD:89:Output #1\r\n");
        const std::array<QString, SystemCount> catalogue = CatalogueFirmware(pc.path());
        // Only the Kelvor-In entry of the catalogue gets a file on the PC.
        WriteFile(catalogue[stKelvorIn], FirmwareWithVersion(stKelvorIn, 120));
        contents = ReadStickContents(stick.path(), catalogue, setup);
    }
};

} // namespace

class TestStickContentsModels : public QObject
{
    Q_OBJECT

private slots:
    void firmwareRows()
    {
        Rig rig;
        StickFirmwareModel model;
        // Checks the model's rules at every later change and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0); // nothing read yet: no row claims a file is missing
        // Attached before setContents so that exactly the one reset it causes is counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setContents(rig.contents);
        QCOMPARE(reset.size(), 1);
        // One row per system, even for a system with no file on the stick, such as Kelvor-Out
        // below.
        QCOMPARE(model.rowCount(), SystemCount);
        QCOMPARE(model.headerData(StickFirmwareModel::PCVersionColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Version on PC"));
        // Reads one cell; the role defaults to what the view displays.
        const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role);
        };
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::DescriptionColumn).toString(),
                 QStringLiteral("Dravent Kelvor Input"));
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::FileColumn).toString(), QStringLiteral("KvInV1.bin"));
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::VersionColumn).toString(), QStringLiteral("1.10"));
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::DateColumn).toString(),
                 DosDateText(rig.contents.firmware[stKelvorIn].stickDate));
        // Both sides come from the same date formatter, so this also rules out both being empty.
        QVERIFY(!cell(stKelvorIn, StickFirmwareModel::DateColumn).toString().isEmpty());
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::PCVersionColumn).toString(), QStringLiteral("1.20"));
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::ComparisonColumn).toString(), QStringLiteral("older"));
        // The role is read on column 0, so the comparison is available outside its own column.
        QCOMPARE(cell(stKelvorIn, 0, StickFirmwareModel::ComparisonRole).toInt(), int(FirmwareComparison::Older));
        // No Kelvor-Out file was written to the stick.
        QCOMPARE(cell(stKelvorOut, StickFirmwareModel::ComparisonColumn).toString(), QStringLiteral("missing"));
        // The tooltip gives the full path in the platform's own separators.
        QCOMPARE(cell(stKelvorIn, StickFirmwareModel::FileColumn, Qt::ToolTipRole).toString(),
                 QDir::toNativeSeparators(StickFirmwarePath(rig.stick.path(), stKelvorIn)));
        for (int column = 0; column < StickFirmwareModel::ColumnCount; ++column)
            QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsEditable));
    }

    void slotRows()
    {
        Rig rig;
        StickSlotsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setContents(rig.contents);
        // Rows cover every slot, not only the two the file gives.
        QCOMPARE(model.rowCount(), ParameterSlotCount);
        const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role);
        };
        // The password: masked on both sides, flagged as differing, its mark shown as a box.
        QCOMPARE(cell(2, StickSlotsModel::GroupColumn).toString(), QStringLiteral("eMail Settings"));
        QCOMPARE(cell(2, StickSlotsModel::CaptionColumn).toString(), QStringLiteral("Server Password"));
        QCOMPARE(cell(2, StickSlotsModel::StickColumn).toString(), QString(6, ParmGridModel::PasswordBullet));
        QCOMPARE(cell(2, StickSlotsModel::SetupColumn).toString(), QString(4, ParmGridModel::PasswordBullet));
        // "secret" on the stick against "pass" in the setup.
        QCOMPARE(cell(2, 0, StickSlotsModel::StateRole).toInt(), int(StickSlot::Differs));
        QCOMPARE(cell(2, StickSlotsModel::MarkColumn, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The main board's output #1 with its default name: the same on both sides.
        QCOMPARE(cell(89, StickSlotsModel::GroupColumn).toString(), QStringLiteral("Kelvor140"));
        QCOMPARE(cell(89, StickSlotsModel::StickColumn).toString(), QStringLiteral("Output #1"));
        QCOMPARE(cell(89, 0, StickSlotsModel::StateRole).toInt(), int(StickSlot::Same));
        // Slot 90 is in neither line of the parameter file.
        QCOMPARE(cell(90, StickSlotsModel::StickColumn).toString(), QStringLiteral("(not on the stick)"));
        QCOMPARE(cell(90, 0, StickSlotsModel::StateRole).toInt(), int(StickSlot::NotOnStick));
        QCOMPARE(cell(90, StickSlotsModel::MarkColumn, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Read only: the box shows the mark, nobody ticks it here.
        for (int column = 0; column < StickSlotsModel::ColumnCount; ++column)
            QVERIFY(!(model.flags(model.index(2, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }

    // What the window shows above the slots: the file in one line, and each line that gives no slot.
    void parameterFileTexts()
    {
        QTemporaryDir stick;
        QVERIFY(WriteFile(StickParameterPath(stick.path()), "MD:1:a\r\nHello board\r\nMD:1:b\r\n"));
        // An empty catalogue and a blank setup, since only the parameter file is examined here.
        const StickContents contents = ReadStickContents(stick.path(), {}, SetupData{});
        QCOMPARE(ParameterFileSummary(contents), QDir::toNativeSeparators(StickParameterPath(stick.path())) +
                                                     ": ANSI; slots given: 1; lines that give no slot: 2");
        // Listed in file order, each with its line number, its text and the reason it gives no
        // slot.
        QCOMPARE(ParameterFileProblems(contents),
                 (QStringList{"line 2: Hello board (not an \"MD:slot:text\" line)",
                              "line 3: MD:1:b (slot 1 again; line 1 gave it before)"}));
    }
};

QTEST_GUILESS_MAIN(TestStickContentsModels)
#include "TestStickContentsModels.moc"
