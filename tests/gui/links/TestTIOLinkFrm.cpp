#include "fakes/FakeDialogs.h"
#include "gui/TextFit.h"
#include "gui/links/TIOLinkFrm.h"
#include "links/LinkTexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace kfm;
using Model = IOLinkGridModel;

namespace {

// What a drag from the IO names grid delivers: enter, move and drop on one point of the viewport.
bool dropName(QTableView* grid, const QPoint& pos, IONameDrag name)
{
    QMimeData mime;
    mime.setData(IONameMimeType, EncodeIONameDrag(name));
    QWidget* target = grid->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QPoint cellCentre(QTableView* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

} // namespace

class TestTIOLinkFrm : public QObject
{
    Q_OBJECT

private slots:
    // Measured with Debian's desktop font, whatever the machine's default is.
    void initTestCase() { QApplication::setFont(test::DejaVuSans(9)); }

    void init()
    {
        ClearData(m_data);
        m_dialogs = {};
        m_form = std::make_unique<TIOLinkFrm>(m_data, m_dialogs, true);
        m_grid = m_form->findChild<QTableView*>("IOLinkSG");
        QVERIFY(m_grid);
    }
    void cleanup() { m_form.reset(); }

    void windowLayout()
    {
        QCOMPARE(m_form->windowTitle(), QString("IO Link Form"));
        // A window the main window can cover: nothing keeps it on top.
        QVERIFY(!(m_form->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!m_form->isModal());
        QCOMPARE(m_grid->width(), 775);
        QCOMPARE(m_grid->columnWidth(4), 150);
        QCOMPARE(m_grid->columnWidth(8), 20);
        QVERIFY(m_grid->horizontalHeader()->font().bold());
        QVERIFY(m_form->findChild<QPushButton*>("DisplayRefreshGB"));
        QVERIFY(m_form->findChild<QMenu*>("IOLinkPUM"));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(m_form->findChild<QPushButton*>("RandomDemoDataGB")->isVisible());
    }

    void demoDataButtonHiddenOffDeveloperWorkstations()
    {
        TIOLinkFrm form(m_data, m_dialogs, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.findChild<QPushButton*>("RandomDemoDataGB")->isVisible());
    }

    void showingDisplaysTheCurrentLinks()
    {
        m_data.LinkData[2] = {{1, 2, 3}, 2, 0, 1, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_grid->model()->rowCount(), 4);
        QCOMPARE(m_grid->rowSpan(0, Model::ColLink), 3);
        QCOMPARE(m_grid->rowSpan(0, Model::ColSMS), 3);
        QCOMPARE(m_grid->rowSpan(0, Model::ColOutputBoard), 3);
        QCOMPARE(m_grid->rowSpan(0, Model::ColInput), 1);
    }

    void dragAndDropFromTheNamesGrid()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // An output name, dropped on the empty row, assigns its output.
        QVERIFY(dropName(m_grid, cellCentre(m_grid, 0, Model::ColInput), {ioKvOut2, 3}));
        QCOMPARE(int(m_data.LinkData[8].Output), 8);
        QCOMPARE(m_grid->model()->index(0, Model::ColOutputNo).data().toString(), QString("9"));
        // An input name dropped on that output's row links it.
        QVERIFY(dropName(m_grid, cellCentre(m_grid, 0, Model::ColLink), {ioKvIn4, 12}));
        QCOMPARE(m_data.LinkData[8].Input, QList<std::uint8_t>{47});
        QVERIFY(dropName(m_grid, cellCentre(m_grid, 0, Model::ColOutputNo), {ioKvIn1, 1}));
        QCOMPARE(m_data.LinkData[8].Input, (QList<std::uint8_t>{47, 0}));
        QCOMPARE(m_grid->rowSpan(0, Model::ColOutput), 2);
        QVERIFY(m_dialogs.shown.isEmpty());
        // On the empty last row an input needs an output first.
        dropName(m_grid, cellCentre(m_grid, 2, Model::ColInput), {ioKvIn1, 2});
        QCOMPARE(m_dialogs.texts(), QStringList{"Set an Output first"});
        QCOMPARE(m_data.LinkData[8].Input, (QList<std::uint8_t>{47, 0}));
        // The main board's own names are refused.
        QVERIFY(!dropName(m_grid, cellCentre(m_grid, 0, Model::ColInput), {ioKelvor140, 3}));
        QCOMPARE(m_grid->model()->rowCount(), 3);
    }

    // "Output Board" is merged over the outputs of one block; a drop acts on the row under the pointer.
    void dropOnMergedCellGoesToTheRowUnderThePointer()
    {
        m_data.LinkData[0] = {{1}, 0, 0, 0, 0};
        m_data.LinkData[1] = {{2}, 1, 0, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_grid->rowSpan(0, Model::ColOutputBoard), 2);
        const QPoint onSecondRow(m_grid->columnViewportPosition(Model::ColOutputBoard) + 10,
                                 m_grid->rowViewportPosition(1) + m_grid->rowHeight(1) / 2);
        QVERIFY(dropName(m_grid, onSecondRow, {ioKvIn1, 5}));
        QCOMPARE(m_data.LinkData[1].Input, (QList<std::uint8_t>{2, 4}));
        QCOMPARE(m_data.LinkData[0].Input, QList<std::uint8_t>{1});
    }

    void linkListAndCheckBoxes()
    {
        m_data.LinkData[5] = {{1, 2}, 5, 2, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QModelIndex link = m_grid->model()->index(0, Model::ColLink);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(link).center());
        auto* combo = m_grid->findChild<QComboBox*>("IOLinkSGCombo");
        QVERIFY(combo);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentText(), QString("Or = On"));
        combo->setCurrentIndex(3);
        emit combo->activated(3);
        QCOMPARE(int(m_data.LinkData[5].Link), 5);
        QTRY_COMPARE(link.data().toString(), QString("And = Off"));

        const QModelIndex sms = m_grid->model()->index(0, Model::ColSMS);
        QVERIFY(m_grid->model()->setData(sms, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(int(m_data.LinkData[5].SMS), 1);
    }

    void popupDeletesTheCurrentOutput()
    {
        m_data.LinkData[5] = {{1, 2}, 5, 2, 0, 0};
        m_data.LinkData[9] = {{4}, 9, 0, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_grid->setCurrentIndex(m_grid->model()->index(2, Model::ColInput));
        m_dialogs.setNextAnswer(Yes);
        m_form->findChild<QAction*>("DeleteCurrentOutput1")->trigger();
        QCOMPARE(m_dialogs.texts(), QStringList{"Do you want to delete Output #10 ?"});
        QCOMPARE(int(m_data.LinkData[9].Output), -1);
        QCOMPARE(m_grid->model()->rowCount(), 3);
    }

    // Delete on the output's side of any row of a link asks for the whole link, naming the output (and
    // the name it had by default, when renamed) and its inputs; on the input's side, the input by name.
    void deleteOnTheOutputSideRemovesTheWholeLink_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("Output") << int(Model::ColOutput);
        QTest::newRow("Output Board") << int(Model::ColOutputBoard);
        QTest::newRow("output number") << int(Model::ColOutputNo);
    }
    void deleteOnTheOutputSideRemovesTheWholeLink()
    {
        QFETCH(int, column);
        m_data.LinkData[5] = {{1, 2}, 5, 2, 1, 0};
        m_data.OutputDefs[5].IOName = QStringLiteral("Boom Light");
        m_data.InputDefs[2].IOName = QStringLiteral("Hoist Up");
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_grid->model()->index(1, Model::ColInput));
        QTest::keyClick(m_grid, Qt::Key_Delete); // nothing queued: No
        QCOMPARE(
            m_dialogs.texts(),
            QStringList{
                QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg(QStringLiteral("\"Hoist Up\" (Input #1.3)"))});
        m_grid->setCurrentIndex(m_grid->model()->index(1, column));
        m_dialogs.setNextAnswer(Yes);
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QCOMPARE(m_dialogs.texts().last(), QString::fromLatin1(LinkTexts::DeleteLinkQuestion)
                                               .arg(6)
                                               .arg(QStringLiteral("\"Boom Light\" (Output #1.6)"),
                                                    QString::fromLatin1(LinkTexts::SomeInputs).arg(2)));
        QCOMPARE(m_data.LinkData[5], tLinkData{});
        QCOMPARE(m_grid->model()->rowCount(), 1);
    }

    // Delete on a link row does what the pop-up menu does for it: the row's input goes, or, on the row
    // of an output without inputs, the output; each after the same question.
    void deleteKeyRemovesTheLinkOfTheRow()
    {
        m_data.LinkData[5] = {{1, 2}, 5, 2, 0, 0};
        m_data.LinkData[9] = {{}, 9, 0, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_grid->model()->index(1, Model::ColInput));
        m_dialogs.setNextAnswer(Yes);
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QCOMPARE(m_dialogs.texts(), QStringList{QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg("Input #1.3")});
        QCOMPARE(m_data.LinkData[5].Input, QList<std::uint8_t>{1});

        m_grid->setCurrentIndex(m_grid->model()->index(1, Model::ColOutput));
        m_dialogs.setNextAnswer(No);
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QCOMPARE(m_dialogs.texts().last(),
                 QString::fromLatin1(LinkTexts::DeleteLinkQuestion)
                     .arg(10)
                     .arg(QStringLiteral("Output #2.4"), QString::fromLatin1(LinkTexts::NoInputs)));
        QCOMPARE(int(m_data.LinkData[9].Output), 9);
        m_dialogs.setNextAnswer(Yes);
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QCOMPARE(int(m_data.LinkData[9].Output), -1);
        QCOMPARE(m_grid->model()->rowCount(), 2);

        // The empty last row has nothing to delete and asks nothing.
        m_grid->setCurrentIndex(m_grid->model()->index(1, Model::ColInput));
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QCOMPARE(m_dialogs.shown.size(), 3);
    }

    // Every block, every link text and every output number on show, at Debian's desktop font: the
    // headers and the program's own texts show whole. Only the names, the user's, may show elided.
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
        QVERIFY2(test::HasDejaVuSans(), "DejaVu Sans is not installed (fonts-dejavu-core)");
        for (int o = 0; o < OutputCount; ++o) {
            // Two inputs on different blocks from "Or" on, one from "On" (codes 0 and 1).
            const std::uint8_t link = std::uint8_t(o % 6);
            m_data.LinkData[o] = {link < 2 ? QList<std::uint8_t>{std::uint8_t(o * 2)}
                                           : QList<std::uint8_t>{std::uint8_t(o * 2), std::uint8_t(47 - o)},
                                  std::int8_t(o), link, 1, 0};
        }
        m_form->setFont(test::DejaVuSans(points));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(test::CutOffHeaders(m_grid), QStringList());
        const auto fixedText = [](const QModelIndex& i) {
            return i.column() != Model::ColInput && i.column() != Model::ColOutput;
        };
        QCOMPARE(test::CutOffCells(m_grid, fixedText), QStringList());
        QVERIFY(m_grid->model()->index(m_grid->model()->rowCount() - 2, Model::ColOutputNo).data() == "24");
        // The grid shows every column; the window holds the whole grid.
        int columns = 0;
        for (int column = 0; column < Model::ColumnCount; ++column)
            columns += m_grid->columnWidth(column);
        QVERIFY(m_grid->viewport()->width() >= columns);
        QVERIFY(m_form->rect().contains(m_grid->geometry()));
    }

    // Esc closes the window as a click on its close box does; in an open cell editor it only ends
    // the edit.
    void escapeCloses()
    {
        m_data.LinkData[4] = {{3}, 4, 0, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QSignalSpy closed(m_form.get(), &TIOLinkFrm::FormClose);
        m_grid->setFocus();
        const QModelIndex link = m_grid->model()->index(0, Model::ColLink);
        m_grid->setCurrentIndex(link);
        m_grid->edit(link);
        QWidget* editor = m_grid->indexWidget(link) ? m_grid->indexWidget(link) : QApplication::focusWidget();
        QVERIFY(editor && editor != m_grid);
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(m_form->isVisible());
        QCOMPARE(closed.count(), 0);
        QTest::keyClick(m_grid, Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(closed.count(), 1);
    }

    // The grid starts at the window's left edge, and the window can be made narrower than the grid
    // (placed beside the main window's names grid), the grid then scrolling.
    void gridAtTheLeftEdgeAndNarrowable()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_grid->x(), 0);
        QVERIFY(m_form->minimumSizeHint().width() < 775);
        m_form->resize(m_form->minimumSizeHint().width(), m_form->height());
        QTRY_VERIFY(m_grid->width() < 775);
        QVERIFY(m_form->rect().contains(m_form->findChild<QPushButton*>("DisplayRefreshGB")->geometry()));
    }

    void elidedNameShowsWholeAsToolTip()
    {
        m_data.OutputDefs[4].IOName = "Slewing gear brake release, second stage, cabin side";
        m_data.LinkData[4] = {{3}, 4, 0, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QPoint at = cellCentre(m_grid, 0, Model::ColOutput);
        QHelpEvent help(QEvent::ToolTip, at, m_grid->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_grid->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), m_data.OutputDefs[4].IOName);
    }

    void tabLeavesTheGrid()
    {
        m_data.LinkData[4] = {{3, 7}, 4, 2, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_grid->model()->index(0, Model::ColInput));
        QTest::keyClick(m_grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->findChild<QPushButton*>("DisplayRefreshGB"));
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, Model::ColInput));
        // Alt+D is "Display Refresh": the grid is rebuilt from the links.
        m_data.LinkData[9] = {{1}, 9, 0, 0, 0};
        QTest::keyClick(m_form.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(m_grid->model()->rowCount(), 4);
    }

    void screenshot()
    {
        for (int o = 0; o < OutputCount; ++o)
            m_data.OutputDefs[o].IOName = QStringLiteral("Output %1").arg(o + 1);
        m_data.InputDefs[0].IOName = "Hoist Up";
        m_data.InputDefs[13].IOName = "Slew Left";
        m_data.InputDefs[21].IOName = "Overload";
        m_data.InputDefs[47].IOName = "E-Stop";
        m_data.LinkData[0] = {{0, 13, 47}, 0, 4, 1, 0};
        m_data.LinkData[1] = {{21}, 1, 1, 0, 1};
        m_data.LinkData[3] = {};
        m_data.LinkData[3].Output = 3;
        m_data.LinkData[8] = {{9, 10}, 8, 3, 1, 1};
        m_data.LinkData[22] = {{11}, 22, 0, 0, 0};
        m_data.LinkData[23] = {{30, 35}, 23, 2, 0, 0};
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QString path = qEnvironmentVariable("KFM_LINK_SCREENSHOT", QStringLiteral("/tmp/iolink.png"));
        QVERIFY(m_form->grab().save(path));
    }

private:
    SetupData m_data;
    test::FakeDialogs m_dialogs;
    std::unique_ptr<TIOLinkFrm> m_form;
    QTableView* m_grid = nullptr;
};

QTEST_MAIN(TestTIOLinkFrm)
#include "TestTIOLinkFrm.moc"
