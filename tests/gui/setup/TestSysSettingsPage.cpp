#include "fakes/FakeDialogs.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/setup/TSelReportDaysFrm.h"
#include "setup/IONameMime.h"
#include "setup/IONamesModel.h"
#include "setup/ParmGridModel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace kfm;
using namespace kfm::test;

namespace {

struct Page
{
    SetupData data;
    FakeDialogs dialogs;
    ParmGridModel parms{data};
    IONamesModel names{data, dialogs};
    SysSettingsPage page{parms, names};

    Page() { ClearData(data); }
    QTableView* grid(const char* name) { return page.findChild<QTableView*>(name); }

    // Opens the editor of "Time to send Report" as a double click does.
    QTimeEdit* openTimeEditor()
    {
        page.show();
        QTableView* parmsGrid = grid("ParmsSG");
        const QModelIndex time = parms.index(parms.rowOf(tmdReportTime), 2);
        parmsGrid->setCurrentIndex(time);
        parmsGrid->edit(time);
        return parmsGrid->viewport()->findChild<QTimeEdit*>("ReportTimeEDT");
    }
    void commitTime(QTimeEdit* editor) { emit grid("ParmsSG")->itemDelegateForColumn(2)->commitData(editor); }
};

} // namespace

class TestSysSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheModels()
    {
        Page p;
        QTableView* parms = p.grid("ParmsSG");
        QVERIFY(parms);
        QCOMPARE(parms->columnSpan(1, 0), 4);
        QCOMPARE(parms->columnSpan(0, 0), 1);
        QCOMPARE(parms->columnSpan(2, 0), 1);
        QCOMPARE(parms->columnWidth(2), 185);
        QCOMPARE(parms->rowHeight(5), 22);
        QTableView* names = p.grid("IO_NamesSG");
        QCOMPARE(names->columnWidth(2), 250);
        const QStringList entries{"Add Block",
                                  "",
                                  "Set All Checks - Current Block",
                                  "Clear All Checks - Current Block",
                                  "",
                                  "Set All Checks - All Blocks",
                                  "Clear All Checks - All Blocks",
                                  "",
                                  "Default All names - Current Block",
                                  "Default All names - All Blocks"};
        QStringList shown;
        for (QAction* a : p.page.findChild<QMenu*>("IO_NamesSG_PUM")->actions())
            shown << a->text();
        QCOMPARE(shown, entries);
        QCOMPARE(p.page.findChild<QPushButton*>("InterconnectEditorGridGB")->text(),
                 QString("Interconnect  Editor - Grid"));
        QCOMPARE(p.page.interconnectEditorButton(), p.page.findChild<QPushButton*>("InterconnectEditorGridGB"));
    }

    void editInTheGridReachesTheData()
    {
        Page p;
        p.page.show();
        QTableView* parms = p.grid("ParmsSG");
        const QModelIndex server = p.parms.index(p.parms.rowOf(tmdServerName), 2);
        parms->setCurrentIndex(server);
        parms->edit(server);
        auto* editor = parms->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("smtp.example.com");
        emit parms->itemDelegateForColumn(2)->commitData(editor);
        QCOMPARE(p.data.ParmSettings[tmdServerName].ParmValue, QString("smtp.example.com"));
        QVERIFY(p.data.ParmSettings[tmdServerName].IOUpdate);
    }

    void reportTimeUsesTheTimeEditor()
    {
        Page p;
        QTimeEdit* editor = p.openTimeEditor();
        QVERIFY(editor);
        editor->setTime(QTime(7, 45));
        p.commitTime(editor);
        QCOMPARE(p.data.ParmSettings[tmdReportTime].ParmValue, QString("07:45"));
    }

    // A value the editor cannot show survives opening and leaving the editor without a change.
    void unreadableTimeIsKeptUntilChanged()
    {
        Page p;
        p.data.ParmSettings[tmdReportTime] = {"7.30pm", false};
        QTimeEdit* editor = p.openTimeEditor();
        QVERIFY(editor);
        p.commitTime(editor);
        QCOMPARE(p.data.ParmSettings[tmdReportTime].ParmValue, QString("7.30pm"));
        QVERIFY(!p.data.ParmSettings[tmdReportTime].IOUpdate);
        editor->setTime(QTime(19, 30));
        p.commitTime(editor);
        QCOMPARE(p.data.ParmSettings[tmdReportTime].ParmValue, QString("19:30"));
    }

    void enteringTheWeekdayRowOpensTheDialog()
    {
        Page p;
        p.data.ParmSettings[tmdReportWeekday].ParmValue = "255";
        p.page.show();
        QStringList ticked;
        QTimer::singleShot(0, this, [&] {
            TSelReportDaysFrm* dialog = p.page.reportDaysDialog();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), QString("Select Report Days"));
            for (int i = 0; i < 7; ++i) {
                auto* box = dialog->findChild<QCheckBox*>(QString("ReportWeekDaysRG%1").arg(i));
                if (box->isChecked())
                    ticked << box->text();
            }
            dialog->findChild<QCheckBox*>("ReportWeekDaysRG0")->click();
            dialog->accept();
        });
        p.grid("ParmsSG")->setCurrentIndex(p.parms.index(p.parms.rowOf(tmdReportWeekday), 1));
        QCOMPARE(ticked.size(), 7);
        QCOMPARE(ticked.first(), QString("Sunday"));
        QCOMPARE(p.data.ParmSettings[tmdReportWeekday].ParmValue, QString("254")); // bit 7 kept
        QVERIFY(!p.data.ParmSettings[tmdReportWeekday].IOUpdate);
    }

    void dragFromTheNamesGrid()
    {
        Page p;
        p.page.show();
        QTest::mouseClick(p.page.findChild<QRadioButton*>("IONameRG5"), Qt::LeftButton);
        QCOMPARE(p.names.block(), ioKvOut2);
        QTableView* names = p.grid("IO_NamesSG");
        QCOMPARE(names->model()->rowCount(), 7);
        QVERIFY(names->dragEnabled());
        QVERIFY(!names->acceptDrops());
        const QModelIndex cell = names->model()->index(2, 2);
        std::unique_ptr<QMimeData> mime(names->model()->mimeData({cell}));
        QVERIFY(mime);
        QCOMPARE(mime->text(), QString("Output #2.2"));
        const auto drag = DecodeIONameDrag(mime->data(IONameMimeType));
        QVERIFY(drag && drag->block == ioKvOut2 && drag->row == 2);
    }
};

QTEST_MAIN(TestSysSettingsPage)
#include "TestSysSettingsPage.moc"
