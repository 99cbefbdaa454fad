/*
 * Exercises TParameterFrame over a BoardPage built on a temporary catalogue folder that holds
 * generated firmware images. Each test writes its files, activates the page on the folder, and
 * calls frame.refresh() to fill the FilesonPCSG grid and the FileInfoMemo details; it then clicks,
 * types or measures. In every test, row 2 of the grid is the file row. The last test runs a
 * stick-write job through WorkerThreads and checks that its finish callback comes back on the
 * calling object's thread.
 */
#include "../../firmware/FirmwareTestFiles.h"
#include "fakes/FakeDialogs.h"
#include "firmware/BoardPage.h"
#include "gui/TextFit.h"
#include "gui/WorkerThreads.h"
#include "gui/firmware/StickJobThread.h"
#include "gui/firmware/TParameterFrame.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace kfm;
using namespace kfm::test;

class TestTParameterFrame : public QObject
{
    Q_OBJECT

private slots:
    // Measured with Debian's desktop font, whatever the machine's default is.
    void initTestCase() { QApplication::setFont(DejaVuSans(9)); }

    void gridAndDetails()
    {
        QTemporaryDir root;
        // Only the KelvorIn board's file is written, so the grid lists one catalogue file.
        QVERIFY(WriteFile(root.filePath("KelvorIn_mf/Kelvor_InputBoard.kfwf"), FirmwareImage(50000)));
        FakeDialogs dialogs;
        QString caption;
        BoardPageHooks hooks;
        // Records the caption the page sets when a file is chosen.
        hooks.setCaption = [&](const QString& text) { caption = text; };
        BoardPage page(stKelvorIn, ApplicationFiles[stKelvorIn], dialogs, hooks);
        TParameterFrame frame(page);
        // The page is activated on the folder before refresh() fills the grid and the details from
        // it.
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
        // Before a file is chosen, the details are empty and disabled.
        QVERIFY(!memo->isEnabled());
        QCOMPARE(memo->toPlainText(), QString());

        const QPalette before = grid->palette();
        // Clicking row 1 chooses nothing and leaves the caption empty.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(caption, QString());
        // Row 2 holds the written file. Clicking it sets the caption, turns on the model's
        // highlight, changes the grid's highlight colour and fills the details.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(caption, QString("Selected - Dravent Kelvor Input from PC"));
        QVERIFY(page.model().highlight());
        QVERIFY(grid->palette().color(QPalette::Highlight) != before.color(QPalette::Highlight));
        QVERIFY(memo->toPlainText().contains("----[ Outputs: ]----\nNone"));
        QVERIFY(grid->selectionModel()->isRowSelected(2, {}));
    }

    // What the catalogue lists shows whole at Debian's desktop font, with the headings in bold,
    // whether the file is found, missing, or none is found; the grid shows its last column beside
    // the scroll bar, not under it.
    void catalogueTextsFit_data()
    {
        // In the none-found row no file is written, so row 2 shows "No Files Found!!" instead of
        // the entry's description.
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("board");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("found, 8 pt") << 8 << int(stKelvorIn) << true;
        QTest::newRow("found, 11 pt") << 11 << int(stKelvor140) << true;
        QTest::newRow("none found, 11 pt") << 11 << int(stKelvorOut) << false;
        QTest::newRow("found, 14 pt") << 14 << int(stKelvorOut) << true;
    }
    void catalogueTextsFit()
    {
        QFETCH(int, points);
        QFETCH(int, board);
        QFETCH(bool, withFile);
        // The measurements rely on DejaVu Sans, so the test fails with the package name rather
        // than measuring some other font.
        QVERIFY2(HasDejaVuSans(), "DejaVu Sans is not installed (fonts-dejavu-core)");
        QTemporaryDir root;
        // The board's first catalogue entry gives both the name of the file written and the
        // description that row 2 is expected to show.
        const tApplicationFile& entry = ApplicationFiles[board][0];
        if (withFile)
            QVERIFY(WriteFile(root.filePath(QString(CatalogueFolders[board]) + "/" + entry.FileName),
                              FirmwareImage(120 * 1024)));
        FakeDialogs dialogs;
        BoardPage page(tSystem(board), ApplicationFiles[board], dialogs, {});
        TParameterFrame frame(page);
        QFont font = DejaVuSans(points);
        // Pins the pixel size to the one the chosen point size resolves to on this screen, before
        // the grid is laid out.
        font.setPixelSize(QFontInfo(font).pixelSize());
        frame.FilesonPCSG()->setFont(font);
        page.activate(root.path());
        frame.refresh();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTableView* grid = frame.FilesonPCSG();
        QCOMPARE(grid->model()->index(2, 1).data().toString(), withFile ? entry.Description : "No Files Found!!");
        const auto heading = [](const QModelIndex& i) { return i.data(FilesOnPCModel::FixedRowRole).toBool(); };
        // Every cell is checked, with FixedRowRole rows treated as headings. The expected result
        // is an empty list.
        QCOMPARE(CutOffCells(
                     grid, [](const QModelIndex&) { return true; }, heading),
                 QStringList());
        // The column widths added up must fit inside the viewport, so that no column lies under
        // the vertical scroll bar.
        int columns = 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            columns += grid->columnWidth(column);
        QVERIFY(grid->viewport()->width() >= columns);
        // The details sit beside the grid rather than over it, and stay inside the frame.
        QVERIFY(!frame.FileInfoMemo()->geometry().intersects(grid->geometry()));
        QVERIFY(frame.rect().contains(frame.FileInfoMemo()->geometry()));
    }

    // Without catalogue files the grid's one row shows the browsed file: clicking it selects that
    // file, with no catalogue details beside it.
    void clickOnBrowsedRowSelectsIt()
    {
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        // The browsed file lies outside the catalogue folder, which stays empty.
        const QString chosen = elsewhere.filePath("special.kfwf");
        QVERIFY(WriteFile(chosen, FirmwareImage(100)));
        FakeDialogs dialogs;
        BoardPageHooks hooks;
        hooks.documentsFolder = [&] { return root.path(); };
        BoardPage page(stKelvorIn, ApplicationFiles[stKelvorIn], dialogs, hooks);
        TParameterFrame frame(page);
        page.activate(root.path());
        // The next file dialog answers with this path, which BrowseFilesonPC then takes as the
        // browsed file.
        dialogs.setNextFileName(chosen);
        page.BrowseFilesonPC();
        frame.refresh();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTableView* grid = frame.FilesonPCSG();
        QCOMPARE(grid->model()->index(2, 1).data().toString(), QString("special.kfwf"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
        // The page's source becomes the full browsed path, while the details stay empty.
        QCOMPARE(page.SourceFile, chosen);
        QVERIFY(grid->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(frame.FileInfoMemo()->toPlainText(), QString());
    }

    void browsedFileNameElidedWithToolTip()
    {
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        // A name far longer than column 1 is wide.
        const QString chosen =
            elsewhere.filePath("Kelvor140 firmware as the service desk sent it on the 3rd of May.kfwf");
        QVERIFY(WriteFile(chosen, FirmwareImage(100)));
        FakeDialogs dialogs;
        BoardPageHooks hooks;
        hooks.documentsFolder = [&] { return root.path(); };
        BoardPage page(stKelvor140, ApplicationFiles[stKelvor140], dialogs, hooks);
        TParameterFrame frame(page);
        page.activate(root.path());
        dialogs.setNextFileName(chosen);
        page.BrowseFilesonPC();
        frame.refresh();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTableView* grid = frame.FilesonPCSG();
        QCOMPARE(grid->columnWidth(1), 200); // the user's file name does not widen the grid
        const QPoint at = grid->visualRect(grid->model()->index(2, 1)).center();
        // A ToolTip help event at the centre of the cell, sent straight to the viewport, makes the
        // grid show its tool tip without waiting for the mouse to rest.
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        // The tool tip carries the file name alone, without its folder.
        QCOMPARE(QToolTip::text(), QFileInfo(chosen).fileName());
    }

    // The details read black on the base colour, in a fixed-pitch font, and can be neither edited
    // nor selected.
    void detailsReadable()
    {
        QTemporaryDir root;
        QVERIFY(WriteFile(root.filePath("Kelvor140_mf/Kelvor140_GPRS.kfwf"), FirmwareImage(120 * 1024)));
        FakeDialogs dialogs;
        BoardPage page(stKelvor140, ApplicationFiles[stKelvor140], dialogs, {});
        TParameterFrame frame(page);
        page.activate(root.path());
        frame.refresh();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTableView* grid = frame.FilesonPCSG();
        // Choosing the file fills the details, which start with the Features section.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
        QPlainTextEdit* memo = frame.FileInfoMemo();
        QVERIFY(memo->toPlainText().startsWith("----[ Features: ]----"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->textInteractionFlags(), Qt::NoTextInteraction);
        // setFocus() has no effect on the details.
        memo->setFocus();
        QVERIFY(!memo->hasFocus());
        QVERIFY(QFontInfo(memo->font()).fixedPitch());

        // What is drawn: the darkest pixels of the text are the palette's text colour, on its base.
        const QPalette palette = QApplication::palette(memo);
        const QImage image = memo->viewport()->grab().toImage();
        // Starts at white so that any darker pixel replaces it.
        QColor darkest = Qt::white;
        QMap<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Counts each colour so that the most frequent one can be found after the scan.
                ++counts[pixel.rgb()];
                if (pixel.lightness() < darkest.lightness())
                    darkest = pixel;
            }
        // Anti-aliasing leaves no glyph pixel fully covered; greyed text would be far lighter.
        const QColor text = palette.color(QPalette::Active, QPalette::Text);
        // Each channel of the darkest pixel must be within 16 of the palette's text colour.
        QVERIFY2(qAbs(darkest.red() - text.red()) <= 16 && qAbs(darkest.green() - text.green()) <= 16 &&
                     qAbs(darkest.blue() - text.blue()) <= 16,
                 qPrintable(darkest.name() + " is not " + text.name()));
        // The colour with the most pixels must be the palette's base colour.
        QCOMPARE(QColor(std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                         [](auto a, auto b) { return a.second < b.second; })
                            ->first),
                 palette.color(QPalette::Active, QPalette::Base));
    }

    void keyboardChoosesTheRow()
    {
        QTemporaryDir root;
        QVERIFY(WriteFile(root.filePath("KelvorOut_mf/Kelvor_RelayBoard.kfwf"), FirmwareImage(60000)));
        FakeDialogs dialogs;
        QString caption;
        BoardPageHooks hooks;
        hooks.setCaption = [&](const QString& text) { caption = text; };
        BoardPage page(stKelvorOut, ApplicationFiles[stKelvorOut], dialogs, hooks);
        TParameterFrame frame(page);
        page.activate(root.path());
        frame.refresh();
        frame.show();
        // Waits for the window to be active and not only exposed, so that the key press reaches
        // the focused grid.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTableView* grid = frame.FilesonPCSG();
        grid->setFocus();
        // Setting the current index to row 2 and pressing Return chooses that file without a
        // click.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(caption, QString("Selected - Dravent Kelvor Output from PC"));
        QCOMPARE(QFileInfo(page.SourceFile).fileName(), QString("Kelvor_RelayBoard.kfwf"));
        QVERIFY(frame.FileInfoMemo()->toPlainText().contains("6x Potential Free"));
    }

    void jobRunsOnAWorkerAndEndsOnTheWindowThread()
    {
        QTemporaryDir pc;
        QTemporaryDir stick;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(200000)));
        QObject context;
        // Worker threads bound to context, which lives on this test's thread.
        WorkerThreads workers(&context);
        bool finished = false;
        int lastStep = 0;
        StickWriteResult result;
        // The finish callback checks that it runs on the context's thread. The step callback keeps
        // the last count done.
        RunStickJobOnThread(
            workers, &context, StickWriteJob::firmware(stKelvorOut, pc.filePath("fw.kfwf"), stick.path(), {}),
            [&](const StickWriteResult& r) {
                QCOMPARE(QThread::currentThread(), context.thread());
                result = r;
                finished = true;
            },
            [&](int done, int) { lastStep = done; });
        // QTRY_VERIFY runs the event loop while it polls, and that lets the finish callback be
        // delivered to this thread.
        QTRY_VERIFY(finished);
        QCOMPARE(result.outcome, StickWriteResult::Written);
        // The written file reads back byte for byte as the source image.
        QCOMPARE(ReadFile(result.path), FirmwareImage(200000));
        QTRY_COMPARE(lastStep, int(StickWriteJob::StepCount));
    }
};

QTEST_MAIN(TestTParameterFrame)
#include "TestTParameterFrame.moc"
