/*
 * Drives one BoardPage at a time through its files-on-PC grid, its browse dialog and its details
 * text. Each Fixture gives the page a temporary working folder and documents folder and records
 * what the page reports through its hooks, the window caption and the recent-files list, so a test
 * can check them after activate, a browse or a cell click. Firmware files are written where the
 * page looks for them before activate lists them, and FakeDialogs answers the browse dialog with
 * whatever file name a test sets beforehand while recording how each dialog was set up.
 */
#include "FirmwareTestFiles.h"
#include "fakes/FakeDialogs.h"
#include "firmware/BoardPage.h"
#include "firmware/FirmwareVersion.h"
#include "shell/HandlerAbort.h"

#include <QAbstractItemModelTester>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

class TestBoardPage : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The working folder: activate looks for firmware files in the catalogue folders below it.
        QTemporaryDir root;
        QTemporaryDir documents;
        FakeDialogs dialogs;
        QString caption;
        QStringList recent;
        std::unique_ptr<BoardPage> page;

        // The hooks capture this, so a Fixture must stay where it was built while its page lives;
        // page is declared last and so is destroyed first, before the folders and dialogs it
        // refers to.
        explicit Fixture(tSystem board)
        {
            BoardPageHooks hooks;
            hooks.setCaption = [this](const QString& text) { caption = text; };
            hooks.addRecent = [this](const QString& path) { recent.append(path); };
            hooks.documentsFolder = [this] { return documents.path(); };
            hooks.workingFolder = [this] { return root.path(); };
            page = std::make_unique<BoardPage>(board, ApplicationFiles[board], dialogs, hooks);
        }
        // Where the page looks for the board's first catalogue file: the board's catalogue folder
        // under the working folder, then that file's name.
        QString catalogueFile(tSystem board) const
        {
            return root.filePath(QString(CatalogueFolders[board]) + "/" + ApplicationFiles[board][0].FileName);
        }
    };

private slots:
    void layout()
    {
        Fixture f(stKelvor140);
        FilesOnPCModel& model = f.page->model();
        // The tester is attached before activate, so it checks the model's signals and indexes
        // while the rows are filled in.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.page->activate(f.root.path());
        QCOMPARE(model.columnCount(), 5);
        // Row 0 is a heading spanning four of the five columns, row 1 holds the column titles with
        // an empty first cell, and file rows start at row 2, selectable but not editable.
        QCOMPARE(model.cell(0, 0), QString("Options on PC"));
        QCOMPARE(model.data(model.index(0, 0), FilesOnPCModel::SpanRole).toSize(), QSize(4, 1));
        QVERIFY(!model.data(model.index(0, 4), FilesOnPCModel::SpanRole).isValid());
        QCOMPARE(model.cell(1, 1), QString("Software Description"));
        QCOMPARE(model.cell(1, 4), QString("Ver. Time"));
        QCOMPARE(model.cell(1, 0), QString());
        QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsSelectable));
        QVERIFY(model.flags(model.index(2, 1)) & Qt::ItemIsSelectable);
        QVERIFY(!(model.flags(model.index(2, 1)) & Qt::ItemIsEditable));
        QCOMPARE(FilesOnPCModel::ColumnWidths, (std::array<int, 5>{18, 200, 50, 88, 88}));
    }

    void foundFileFillsRow()
    {
        Fixture f(stKelvorIn);
        QByteArray image = FirmwareImage(50000);
        // 48896 is the Kelvor-In VersionOffset, as TestFirmwareVersion's "exactly VersionOffset
        // bytes" row uses it; VersionText keeps three digits of 12345, so the row shows "1.23".
        image.replace(48896, 4, QByteArray("\x39\x30\x00\x00", 4)); // 12345
        QVERIFY(WriteFile(f.catalogueFile(stKelvorIn), image));
        f.page->activate(f.root.path());
        const FilesOnPCModel& model = f.page->model();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.cell(2, 0), QString("1"));
        QCOMPARE(model.cell(2, 1), QString("Dravent Kelvor Input"));
        QCOMPARE(model.cell(2, 2), QString("1.23"));
        // The date and time cells come from the file's own modification time, packed into the DOS
        // form and kept as PCFileDate[0]; they are compared through the same text functions, since
        // the time is whatever the file system gave the new file.
        const std::int32_t when = FileDosDateTime(f.catalogueFile(stKelvorIn));
        QCOMPARE(f.page->PCFileDate[0], when);
        QCOMPARE(model.cell(2, 3), DosDateText(when));
        QCOMPARE(model.cell(2, 4), DosTimeText(when));
        QVERIFY(!model.cell(2, 3).isEmpty());
        QCOMPARE(f.page->FilesFoundOnPC, std::uint8_t(1));
        // Finding a file selects nothing: the highlight appears only after a click.
        QVERIFY(!f.page->model().highlight());
    }

    void nothingFoundAndNothingBrowsed()
    {
        Fixture f(stKelvor140);
        f.page->activate(f.root.path());
        const FilesOnPCModel& model = f.page->model();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.cell(2, 0), QString());
        // With no catalogue file and nothing browsed, row 2 still exists but only carries the
        // notice, with no index in column 0.
        QCOMPARE(model.cell(2, 1), QString("No Files Found!!"));
        QCOMPARE(f.page->SourceFile, QString());

        // The row shows no file, so a click selects none: never the missing catalogue file.
        f.page->SourceFile = "/earlier/choice.kfwf";
        // A click on that row clears even an earlier SourceFile and sets no caption.
        f.page->FrameFilesonPCSGClickCell(2, 3);
        QCOMPARE(f.caption, QString());
        QCOMPARE(f.page->SourceFile, QString());
        QVERIFY(!f.page->model().highlight());
        QVERIFY(f.page->fileInfoLines().isEmpty());
    }

    // The single row of a page without catalogue files shows the browsed file: a click selects it.
    void clickOnBrowsedRowSelectsTheBrowsedFile()
    {
        Fixture f(stKelvorIn);
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath("special.kfwf");
        QVERIFY(WriteFile(chosen, FirmwareImage(100)));
        f.dialogs.setNextFileName(chosen);
        // Browsing without activate first; the fake dialog returns the chosen file.
        f.page->BrowseFilesonPC();
        // Overwritten after the browse, so the click below has to bring the browsed file back
        // rather than keep this one.
        f.page->SourceFile = "/earlier/choice.kfwf"; // chosen on this page before
        f.caption.clear();
        f.page->FrameFilesonPCSGClickCell(2, 1);
        QCOMPARE(f.page->model().cell(2, 1), QString("special.kfwf"));
        QCOMPARE(f.page->SourceFile, chosen);
        // The caption names the file and its folder, the folder with a trailing separator and in
        // the platform's separators.
        QCOMPARE(f.caption,
                 "Selected File - [special.kfwf] from Path [" + QDir::toNativeSeparators(elsewhere.path() + "/") + "]");
        QVERIFY(f.page->model().highlight());
        QVERIFY(f.page->fileInfoLines().isEmpty()); // the catalogue's details describe another file
        QCOMPARE(f.page->currentRow, 2);
    }

    void headingClickChangesNothing()
    {
        Fixture f(stKelvor140);
        f.page->activate(f.root.path());
        // Clicks on heading row 0 and on the column-title row 1 leave caption, SourceFile and
        // highlight as they were.
        f.page->FrameFilesonPCSGClickCell(0, 1);
        f.page->FrameFilesonPCSGClickCell(1, 1);
        QCOMPARE(f.caption, QString());
        QCOMPARE(f.page->SourceFile, QString());
        QVERIFY(!f.page->model().highlight());
    }

    void detailsLines()
    {
        Fixture f(stKelvorIn);
        QVERIFY(WriteFile(f.catalogueFile(stKelvorIn), FirmwareImage(50000)));
        f.page->activate(f.root.path());
        // A click on the found file's row fills the details.
        f.page->FrameFilesonPCSGClickCell(2, 0);
        const QStringList lines = f.page->fileInfoLines();
        // Four headings, each followed by its content, the headings after the first beginning with
        // "\r"; with this generated image the outputs read "None" and the options line is empty,
        // so the joined text ends with the options heading.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], QString("----[ Features: ]----\n"));
        QCOMPARE(lines[2], QString("\r----[ Inputs: ]----\n"));
        QCOMPARE(lines[4], QString("\r----[ Outputs: ]----\n"));
        QCOMPARE(lines[5], QString("None"));
        QCOMPARE(lines[6], QString("\r----[ Options: ]----\n"));
        QCOMPARE(lines[7], QString());
        QVERIFY(f.page->fileInfoText().endsWith("----[ Options: ]----\n"));

        Fixture k180(stKelvor180);
        QVERIFY(WriteFile(k180.catalogueFile(stKelvor180), FirmwareImage(50000)));
        k180.page->activate(k180.root.path());
        k180.page->FrameFilesonPCSGClickCell(2, 0);
        QVERIFY(k180.page->fileInfoLines().isEmpty()); // the Kelvor-180 page shows no details
    }

    void browseShowsTheChosenFileWhenCatalogueFileMissing()
    {
        Fixture f(stKelvorIn);
        // A folder named after the board inside the documents folder becomes the dialog's start
        // folder, with no file name filled in.
        QVERIFY(QDir(f.documents.path()).mkdir("KelvorIn_mf"));
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath("special.kfwf");
        QVERIFY(WriteFile(chosen, FirmwareImage(100)));
        f.dialogs.setNextFileName(chosen);
        f.page->BrowseFilesonPC();

        QCOMPARE(f.dialogs.fileDialogs.size(), 1);
        const FileDialogSetup& setup = f.dialogs.fileDialogs[0];
        QCOMPARE(setup.title, QString("Browse Kelvor-In Firmware File"));
        QCOMPARE(setup.filter, QString("Kelvor-In Firmware File (*.kfwf)"));
        QCOMPARE(setup.folder, f.documents.path() + "/KelvorIn_mf");
        QCOMPARE(setup.fileName, QString());

        // ListPathFileName becomes the chosen file's folder with a trailing "/", here outside any
        // catalogue folder.
        QCOMPARE(f.page->ListPathFileName, elsewhere.path() + "/");
        QCOMPARE(f.caption,
                 "Selected File - [special.kfwf] from Path [" + QDir::toNativeSeparators(elsewhere.path() + "/") + "]");
        QVERIFY(f.recent.isEmpty()); // the expansion boards' pages keep no recent list
        QCOMPARE(f.page->model().cell(2, 1), QString("special.kfwf"));
        // The browsed row shows the file's name in column 1 and the file's own date in column 3.
        QCOMPARE(f.page->model().cell(2, 3), DosDateText(FileDosDateTime(chosen)));
        QCOMPARE(f.page->SourceFile, chosen);
    }

    void browseStartFolders()
    {
        Fixture f(stKelvor140);
        // No file name is set on the fake dialog, so it returns none, as a cancel would.
        f.page->BrowseFilesonPC(); // cancelled
        QCOMPARE(f.dialogs.fileDialogs.last().folder, f.documents.path());
        QCOMPARE(f.dialogs.fileDialogs.last().title, QString("Browse Kelvor-140 Firmware File"));
        // Once the working folder holds Kelvor140_mf, the dialog starts there rather than in the
        // documents folder.
        QVERIFY(QDir(f.root.path()).mkdir("Kelvor140_mf"));
        f.page->BrowseFilesonPC();
        QCOMPARE(f.dialogs.fileDialogs.last().folder, f.root.path() + "/Kelvor140_mf");
        // A cancelled browse adds nothing to the recent list and leaves BrowsedFile empty.
        QVERIFY(f.recent.isEmpty());
        QCOMPARE(f.page->BrowsedFile, QString());
        const QString chosen = f.root.filePath("Kelvor140_mf/other.kfwf");
        QVERIFY(WriteFile(chosen, FirmwareImage(100)));
        f.dialogs.setNextFileName(chosen);
        f.page->BrowseFilesonPC();
        // A file chosen on the Kelvor-140 page goes into the recent list, unlike on the expansion
        // boards' pages.
        QCOMPARE(f.recent, QStringList{chosen});
    }

    void catalogueFileWinsOverBrowsedFile()
    {
        Fixture f(stKelvor140);
        QTemporaryDir folder;
        // The browsed folder also holds the board's catalogue file name, so the page lists that
        // file in place of the one picked in the dialog.
        QVERIFY(WriteFile(folder.filePath("Kelvor140_GPRS.kfwf"), FirmwareImage(120 * 1024)));
        QVERIFY(WriteFile(folder.filePath("other.kfwf"), FirmwareImage(10)));
        f.page->SourceFile = "/earlier/choice.kfwf";
        f.dialogs.setNextFileName(folder.filePath("other.kfwf"));
        f.page->BrowseFilesonPC();
        QCOMPARE(f.page->model().cell(2, 1), QString("Dravent Kelvor140"));
        // Browsing changes the listing but not SourceFile; only the click below does.
        QCOMPARE(f.page->SourceFile, QString("/earlier/choice.kfwf"));
        f.page->FrameFilesonPCSGClickCell(2, 0);
        // Compared as canonical paths, so that a temporary folder reached through a link or
        // spelled another way still matches.
        QCOMPARE(QFileInfo(f.page->SourceFile).canonicalFilePath(),
                 QFileInfo(folder.filePath("Kelvor140_GPRS.kfwf")).canonicalFilePath());
    }

    void browseWithoutDocumentsFolderStops()
    {
        Fixture f(stKelvor140);
        // A page of its own whose documents folder hook gives an empty path; only the fixture's
        // dialogs are shared, so an empty record shows the browse stopped before opening any
        // dialog.
        BoardPageHooks hooks;
        hooks.documentsFolder = [] { return QString(); };
        BoardPage page(stKelvor140, ApplicationFiles[stKelvor140], f.dialogs, hooks);
        QVERIFY_THROWS_EXCEPTION(HandlerAbort, page.BrowseFilesonPC());
        QVERIFY(f.dialogs.fileDialogs.isEmpty());
    }

    // A fresh account names a documents folder that was never made: the dialog starts at home
    // instead of offering the missing folder's name as the file to open.
    void browseWithoutExistingDocumentsStartsAtHome()
    {
        Fixture f(stKelvor140);
        // A documents folder path that names no existing folder.
        QVERIFY(QDir(f.documents.path()).removeRecursively());
        f.page->BrowseFilesonPC();
        // The dialog starts at the home folder, with no file name offered.
        QCOMPARE(f.dialogs.fileDialogs.last().folder, QDir::homePath());
        QCOMPARE(f.dialogs.fileDialogs.last().fileName, QString());
    }

    void pcbVersionChoice()
    {
        Fixture f(stKelvor140);
        // Kelvor-140 offers only the V1 board version, and choosing it sets BrdVer to PCBVersion1.
        QCOMPARE(f.page->SetupPCBVersion(), QStringList{"V1"});
        QCOMPARE(f.page->BrdVer, PCBVersion1);
        // A listing for another version does nothing.
        f.page->SetupFilesonPCSG();
        // SetupFilesonPCSG leaves the two heading rows; a listing for any other version adds no
        // file row.
        f.page->ApplicationFilesonPC(PCBVersion1 + 1);
        QCOMPARE(f.page->model().rowCount(), 2);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestBoardPage)
#include "TestBoardPage.moc"
