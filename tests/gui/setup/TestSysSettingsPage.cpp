/*
 * Tests the system settings page, which is built over a parameter grid model and an IO names model
 * that share one SetupData. The tests cover how its two grids and popup menu are laid out, how
 * grid edits and the weekday dialog write back into that data, and how texts, tooltips, drags and
 * Tab keep working. Each test builds a fresh Page fixture, shows it when geometry, focus or
 * editors are needed, and drives the views through Qt's item-view calls and events. It then checks
 * the SetupData the models write to.
 */
#include "fakes/FakeDialogs.h"
#include "gui/TextFit.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/setup/TSelReportDaysFrm.h"
#include "setup/IONameMime.h"
#include "setup/IONamesModel.h"
#include "setup/ParmGridModel.h"

#include <QApplication>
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
#include <QToolTip>

using namespace kfm;
using namespace kfm::test;

namespace {

// Members are built in declaration order, so data exists before the models that take it and both
// models exist before the page that takes them.
struct Page
{
    SetupData data;
    FakeDialogs dialogs;
    ParmGridModel parms{data};
    IONamesModel names{data, dialogs};
    SysSettingsPage page{parms, names};

    // Clearing runs in the body, after every member, page included, has been built over data;
    // tests then put their own values into data.
    Page() { ClearData(data); }
    // Shown at the size it asks for; in a narrower window the user's columns give way.
    void show()
    {
        page.resize(page.sizeHint());
        page.show();
    }
    QTableView* grid(const char* name) { return page.findChild<QTableView*>(name); }

    // Opens the editor of "Time to send Report" as a double click does.
    QTimeEdit* openTimeEditor()
    {
        show();
        QTableView* parmsGrid = grid("ParmsSG");
        // Column 2 is the value column, and rowOf maps a parameter id to its grid row, so the
        // tests don't depend on row order.
        const QModelIndex time = parms.index(parms.rowOf(tmdReportTime), 2);
        parmsGrid->setCurrentIndex(time);
        parmsGrid->edit(time);
        // Item views put their editors in the viewport, so the editor is looked up there by object
        // name; the result is null if the delegate made no time editor.
        return parmsGrid->viewport()->findChild<QTimeEdit*>("ReportTimeEDT");
    }
    // Emitting commitData makes the view have the delegate write the editor's value into the model
    // while the editor stays open, so a test can commit several times.
    void commitTime(QTimeEdit* editor) { emit grid("ParmsSG")->itemDelegateForColumn(2)->commitData(editor); }
};

} // namespace

class TestSysSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    // Measured with Debian's desktop font, whatever the machine's default is.
    void initTestCase() { QApplication::setFont(DejaVuSans(9)); }

    void layoutFollowsTheModels()
    {
        Page p;
        QTableView* parms = p.grid("ParmsSG");
        QVERIFY(parms);
        // Only row 1 spans all four columns; rows 0 and 2 stay single cells.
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
        // Separators come back as actions with empty text, hence the empty entries in the expected
        // list.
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
        p.show();
        QTableView* parms = p.grid("ParmsSG");
        const QModelIndex server = p.parms.index(p.parms.rowOf(tmdServerName), 2);
        parms->setCurrentIndex(server);
        parms->edit(server);
        // Only one cell is being edited, so the first line edit in the viewport is its editor.
        auto* editor = parms->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("smtp.example.com");
        emit parms->itemDelegateForColumn(2)->commitData(editor);
        QCOMPARE(p.data.ParmSettings[tmdServerName].ParmValue, QString("smtp.example.com"));
        // The edit also sets IOUpdate on the parameter, besides storing the text.
        QVERIFY(p.data.ParmSettings[tmdServerName].IOUpdate);
    }

    void reportTimeUsesTheTimeEditor()
    {
        Page p;
        QTimeEdit* editor = p.openTimeEditor();
        QVERIFY(editor);
        editor->setTime(QTime(7, 45));
        p.commitTime(editor);
        // The time is stored as zero-padded 24-hour text: 7:45 becomes "07:45".
        QCOMPARE(p.data.ParmSettings[tmdReportTime].ParmValue, QString("07:45"));
    }

    // A value the editor cannot show survives opening and leaving the editor without a change.
    void unreadableTimeIsKeptUntilChanged()
    {
        Page p;
        // A value the time editor cannot parse, with IOUpdate cleared so the test can see whether
        // a commit sets it.
        p.data.ParmSettings[tmdReportTime] = {"7.30pm", false};
        QTimeEdit* editor = p.openTimeEditor();
        QVERIFY(editor);
        // Committing an untouched editor leaves both text and flag alone; only after setTime does
        // 19:30 replace it.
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
        // 255 sets the low eight bits; the seven boxes cover only seven of them, so unticking the
        // first box (Sunday) gives 255 - 1 = 254 and the eighth bit stays set.
        p.data.ParmSettings[tmdReportWeekday].ParmValue = "255";
        p.show();
        QStringList ticked;
        // Entering the weekday row returns only after the dialog has closed, so the checks run
        // from a zero-delay timer that fires while the dialog is up.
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
        // Column 1 of the weekday row; making it current is what opens the dialog.
        p.grid("ParmsSG")->setCurrentIndex(p.parms.index(p.parms.rowOf(tmdReportWeekday), 1));
        QCOMPARE(ticked.size(), 7);
        QCOMPARE(ticked.first(), QString("Sunday"));
        QCOMPARE(p.data.ParmSettings[tmdReportWeekday].ParmValue, QString("254")); // bit 7 kept
        // A change made through the dialog leaves IOUpdate unset, unlike an edit in the grid.
        QVERIFY(!p.data.ParmSettings[tmdReportWeekday].IOUpdate);
    }

    // Opened while the link window (a window that stays on top) is shown, the weekday dialog stays
    // on top too instead of opening behind it; it is wide enough for its whole title.
    void weekdayDialogInFrontOfATopWindow()
    {
        Page p;
        p.show();
        QWidget top(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        QList<bool> onTop;
        const auto enterWeekdayRow = [&] {
            QTimer::singleShot(0, this, [&] {
                TSelReportDaysFrm* dialog = p.page.reportDaysDialog();
                onTop << bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
                QFont bold = dialog->font();
                bold.setBold(true);
                const QFontMetrics metrics(bold);
                // The dialog must fit its title in bold plus four line heights of margin.
                QVERIFY(dialog->width() >= metrics.horizontalAdvance(dialog->windowTitle()) + 4 * metrics.height());
                dialog->accept();
            });
            QTableView* grid = p.grid("ParmsSG");
            // Going to row 1 first makes the second call a real change of row, so the weekday row
            // is entered anew on each call.
            grid->setCurrentIndex(p.parms.index(1, 1));
            grid->setCurrentIndex(p.parms.index(p.parms.rowOf(tmdReportWeekday), 1));
        };
        top.show();
        enterWeekdayRow();
        top.close();
        enterWeekdayRow();
        // The dialog gets the stay-on-top hint only while the top window is shown.
        QCOMPARE(onTop, (QList<bool>{true, false}));
    }

    void dragFromTheNamesGrid()
    {
        Page p;
        p.show();
        // Radio button 5 picks block ioKvOut2 on the names model.
        p.page.findChild<QRadioButton*>("IONameRG5")->click();
        QCOMPARE(p.names.block(), ioKvOut2);
        QTableView* names = p.grid("IO_NamesSG");
        QCOMPARE(names->model()->rowCount(), 7);
        QVERIFY(names->dragEnabled());
        QVERIFY(!names->acceptDrops());
        const QModelIndex cell = names->model()->index(2, 2);
        // mimeData returns a new object that the caller owns.
        std::unique_ptr<QMimeData> mime(names->model()->mimeData({cell}));
        QVERIFY(mime);
        // The plain text carries the cell's shown name; the custom mime type carries block and row
        // for DecodeIONameDrag.
        QCOMPARE(mime->text(), QString("Output #2.2"));
        const auto drag = DecodeIONameDrag(mime->data(IONameMimeType));
        QVERIFY(drag && drag->block == ioKvOut2 && drag->row == 2);
    }

    // Captions, headings and labels show whole at Debian's desktop font, in every block; columns
    // never get narrower than the layout's widths.
    void fixedTextsFitTheirColumns_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("9 pt") << 9;
        QTest::newRow("11 pt") << 11;
    }
    void fixedTextsFitTheirColumns()
    {
        QFETCH(int, points);
        // Fails with a message when the font is missing instead of measuring whatever font
        // replaces it.
        QVERIFY2(HasDejaVuSans(), "DejaVu Sans is not installed (fonts-dejavu-core)");
        Page p;
        p.page.setFont(DejaVuSans(points));
        p.show();
        QTableView* parms = p.grid("ParmsSG");
        // The values are the user's; everything else is the program's own text.
        QCOMPARE(CutOffCells(parms, [](const QModelIndex& i) { return i.column() != 2 || i.row() == 0; }),
                 QStringList());
        // The layout's widths of the four parameter columns; fitting text may widen a column but
        // never narrow it.
        const int parmsWidths[] = {30, 155, 185, 25};
        for (int column = 0; column < 4; ++column)
            QVERIFY(parms->columnWidth(column) >= parmsWidths[column]);
        QTableView* names = p.grid("IO_NamesSG");
        // Every block is checked, since the headings and numbers differ from block to block.
        for (int item = 0; item < IOBlockCount; ++item) {
            p.page.selectBlock(item);
            QCOMPARE(CutOffCells(names, [](const QModelIndex& i) { return i.column() != 2 || i.row() == 0; }),
                     QStringList());
        }
        // Nothing scrolls sideways: each grid shows all its columns.
        for (QTableView* grid : {parms, names}) {
            int columns = 0;
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                columns += grid->columnWidth(column);
            // A viewport at least as wide as the sum of its column widths means no horizontal
            // scroll bar.
            QVERIFY(grid->viewport()->width() >= columns);
        }
    }

    // In a narrower window the user's columns give way, the program's keep their width, and each
    // grid still shows all its columns.
    void userColumnsGiveWayInANarrowWindow()
    {
        Page p;
        p.show();
        // Geometry is settled only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        QTableView* parms = p.grid("ParmsSG");
        QTableView* names = p.grid("IO_NamesSG");
        const int parmCaption = parms->columnWidth(1);
        const int nameValue = names->columnWidth(2);
        p.page.resize(p.page.width() - 60, p.page.height());
        // With the window 60 px narrower, the two value columns together must shrink by at least
        // 50 px from their starting widths (185 is the parameter value width from the layout).
        // QTRY retries while the resize is handled in events.
        QTRY_VERIFY(names->columnWidth(2) + parms->columnWidth(2) <= nameValue + 185 - 50);
        QCOMPARE(parms->columnWidth(1), parmCaption);
        for (QTableView* grid : {parms, names}) {
            int columns = 0;
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                columns += grid->columnWidth(column);
            QVERIFY(grid->viewport()->width() >= columns);
        }
    }

    void elidedNameShowsWholeAsToolTip()
    {
        Page p;
        p.show();
        QTableView* names = p.grid("IO_NamesSG");
        const QString longName = "Hoist limit switch of the second boom section, north side";
        QVERIFY(names->model()->setData(names->model()->index(3, 2), longName));
        const auto toolTipAt = [&](int row) {
            const QPoint at = names->visualRect(names->model()->index(row, 2)).center();
            // A ToolTip help event sent to the viewport, as hovering sends; the view decides
            // whether a tooltip is shown.
            QHelpEvent help(QEvent::ToolTip, at, names->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(names->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(toolTipAt(4), QString()); // "Input #1.4" fits: no tooltip
        QCOMPARE(toolTipAt(3), longName);
    }

    // The password shows as bullets in the grid and as itself in its editor, and what is typed
    // there is stored as it is.
    void passwordEditedAsText()
    {
        Page p;
        p.data.ParmSettings[tmdPassword].ParmValue = "s3cret";
        p.show();
        QTableView* parms = p.grid("ParmsSG");
        const QModelIndex cell = p.parms.index(p.parms.rowOf(tmdPassword), 2);
        // Six bullets (U+2022), one for each character of "s3cret".
        QCOMPARE(cell.data().toString(), QString(6, QChar(0x2022)));
        parms->setCurrentIndex(cell);
        parms->edit(cell);
        auto* editor = parms->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("s3cret"));
        QCOMPARE(editor->echoMode(), QLineEdit::Normal);
        // The ampersand checks that the text is stored exactly as typed.
        editor->setText("n3w&secret");
        emit parms->itemDelegateForColumn(2)->commitData(editor);
        QCOMPARE(p.data.ParmSettings[tmdPassword].ParmValue, QString("n3w&secret"));
    }

    void tabLeavesEachGrid_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("parameters") << "ParmsSG";
        QTest::newRow("names") << "IO_NamesSG";
    }
    void tabLeavesEachGrid()
    {
        QFETCH(QString, grid);
        Page p;
        p.show();
        // Focus and key clicks need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        QTableView* view = p.grid(qPrintable(grid));
        view->setFocus();
        view->setCurrentIndex(view->model()->index(2, 1));
        QVERIFY(view->hasFocus());
        // Tab moves the focus out of the grid instead of stepping to the next cell.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(!view->hasFocus());
        QCOMPARE(view->currentIndex(), view->model()->index(2, 1)); // no step to the next cell
        // Backtab from whichever widget took the focus comes back to the grid.
        QTest::keyClick(view->window()->focusWidget(), Qt::Key_Backtab);
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 3); // the arrows move inside
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSysSettingsPage)
#include "TestSysSettingsPage.moc"
