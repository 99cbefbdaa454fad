#include "../../firmware/FirmwareTestFiles.h"
#include "fakes/FakeDialogs.h"
#include "firmware/BoardPage.h"
#include "gui/firmware/StickJobThread.h"
#include "gui/firmware/TParameterFrame.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestTParameterFrame : public QObject
{
    Q_OBJECT

private slots:
    void gridAndDetails()
    {
        QTemporaryDir root;
        QVERIFY(WriteFile(root.filePath("KelvorIn_mf/Kelvor_InputBoard.kfwf"), FirmwareImage(50000)));
        FakeDialogs dialogs;
        QString caption;
        BoardPageHooks hooks;
        hooks.setCaption = [&](const QString& text) { caption = text; };
        BoardPage page(stKelvorIn, ApplicationFiles[stKelvorIn], dialogs, hooks);
        TParameterFrame frame(page);
        page.activate(root.path());
        frame.refresh();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        auto* grid = frame.findChild<QTableView*>("FilesonPCSG");
        auto* memo = frame.findChild<QPlainTextEdit*>("FileInfoMemo");
        QVERIFY(grid && memo);
        QCOMPARE(grid->columnSpan(0, 0), 4);
        QCOMPARE(grid->columnSpan(0, 4), 1);
        QCOMPARE(grid->columnWidth(1), 200);
        QCOMPARE(grid->columnWidth(4), 88);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!memo->isEnabled());
        QCOMPARE(memo->toPlainText(), QString());

        const QPalette before = grid->palette();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(caption, QString());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(caption, QString("Selected - Dravent Kelvor Input from PC"));
        QVERIFY(page.model().highlight());
        QVERIFY(grid->palette().color(QPalette::Highlight) != before.color(QPalette::Highlight));
        QVERIFY(memo->toPlainText().contains("----[ Outputs: ]----\nNone"));
        QVERIFY(grid->selectionModel()->isRowSelected(2, {}));
    }

    void jobRunsOnAWorkerAndEndsOnTheWindowThread()
    {
        QTemporaryDir pc;
        QTemporaryDir stick;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(200000)));
        QObject context;
        bool finished = false;
        int lastStep = 0;
        StickWriteResult result;
        RunStickJobOnThread(
            &context, StickWriteJob::firmware(stKelvorOut, pc.filePath("fw.kfwf"), stick.path(), {}),
            [&](const StickWriteResult& r) {
                QCOMPARE(QThread::currentThread(), context.thread());
                result = r;
                finished = true;
            },
            [&](int done, int) { lastStep = done; });
        QTRY_VERIFY(finished);
        QCOMPARE(result.outcome, StickWriteResult::Written);
        QCOMPARE(ReadFile(result.path), FirmwareImage(200000));
        QTRY_COMPARE(lastStep, int(StickWriteJob::StepCount));
    }
};

QTEST_MAIN(TestTParameterFrame)
#include "TestTParameterFrame.moc"
