#include "HeldStoreProgram.h"
#include "cloud/CloudTexts.h"

#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kfm;
using namespace kfm::test;

// The ribbon's cloud commands beside the "Web File List", and what the list tells of each file.
class TestCloudStoreCommands : public QObject
{
    Q_OBJECT

private slots:
    // "Get Folder List" keeps the tokens on the worker, never beside a running download; the status bar
    // says it was done.
    void getFolderListWaitsForRunningWorkAndRunsOnTheWorker()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTest::mouseClick(p.window()->DownloadAllGB, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.window()->ProgressBar->value(), 333, 10000);
        QVERIFY(!p.frm->GetFolderListGB->isEnabled());
        QTest::mouseClick(p.frm->GetFolderListGB, Qt::LeftButton);
        p.commands->cloud.GetFolderListGBClick(); // held off, whatever calls it
        QCOMPARE(p.store->saved.load(), 0);
        p.store->go.release(3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.store->overlaps.load(), 0);

        QVERIFY(p.frm->GetFolderListGB->isEnabled());
        QTest::mouseClick(p.frm->GetFolderListGB, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.store->saved.load(), 1, 10000);
        QVERIFY(p.store->savedOn.load() != QThread::currentThread());
        QTRY_COMPARE_WITH_TIMEOUT(p.logic->controls().statusPanel3, texts::SignInKept, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p.frm->GetFolderListGB->isEnabled(), 10000);
        QCOMPARE(p.store->overlaps.load(), 0);
    }

    // A failed connection leaves no earlier listing behind to download from.
    void aFailedConnectionForgetsTheEarlierListing()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.window()->DownloadAllGB->text(), texts::FilesToDownload(3));
        QVERIFY(p.window()->FilesTV->topLevelItemCount() > 0);
        p.store->refusal = QStringLiteral("the store is down");
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.dialogs.texts().last(), texts::NotReached(p.store->refusal));
        QCOMPARE(p.window()->FilesTV->topLevelItemCount(), 0);
        QCOMPARE(p.window()->DownloadAllGB->text(), texts::NoFilesToDownload);
        QVERIFY(!p.window()->DownloadAllGB->isEnabled());
    }

    // The tree shows each file's size and time of change, and marks what "Download All..." fetches:
    // new files, then, after a download, the one file the store changed since.
    void theTreeShowsSizesTimesAndWhatIsFetched()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTreeWidget* tree = p.window()->FilesTV;
        QVERIFY(!tree->isHeaderHidden());
        QTreeWidgetItem* file = tree->topLevelItem(0)->child(0);
        QCOMPARE(file->text(0), QStringLiteral("Kelvor140_GPRS.kfwf"));
        QCOMPARE(file->text(1), QLocale().formattedDataSize(3));
        QCOMPARE(file->text(2), QLocale().toString(Monday.toLocalTime(), QLocale::ShortFormat));
        QCOMPARE(file->text(3), texts::FetchNew);
        QCOMPARE(tree->topLevelItem(0)->text(3), QString()); // a folder is not fetched
        QVERIFY(p.window()->DownloadAllGB->toolTip().contains("Kelvor140_mf/Kelvor140_GPRS.kfwf"));

        QTest::mouseClick(p.window()->DownloadAllGB, Qt::LeftButton);
        p.store->go.release(3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTest::mouseClick(p.window()->CloseGB, Qt::LeftButton);
        p.store->inner.touch("/KelvorIn_mf/KelvorIn.kfwf", Monday.addDays(1));
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.window()->DownloadAllGB->text(), texts::OneFileToDownload);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(3), QString());
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(3), texts::FetchChanged);
        QCOMPARE(p.window()->DownloadAllGB->toolTip(), texts::ToDownloadHeading + "\nKelvorIn_mf/KelvorIn.kfwf");
    }
};

QTEST_MAIN(TestCloudStoreCommands)
#include "TestCloudStoreCommands.moc"
