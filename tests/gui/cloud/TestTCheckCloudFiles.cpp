#include "cloud/FakeCloudStore.h"
#include "fakes/TestComposition.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <atomic>

using namespace kfm;
using namespace kfm::test;

namespace {

const QDateTime Monday(QDate(2026, 11, 30), QTime(8, 15), Qt::UTC);

// A store whose downloads wait until the test lets them go, to look at the window meanwhile.
class HeldStore final : public CloudStore
{
public:
    FakeCloudStore inner;
    QSemaphore go;
    QString connect(const Progress& p) override { return inner.connect(p); }
    QString list(QList<CloudItem>& top, const Progress& p) override { return inner.list(top, p); }
    QString download(const CloudItem& item, const QString& target, const Progress& p, WholeFileBatch* batch) override
    {
        p.progress(item.size / 2, item.size); // half of it arrived when the test looks
        go.acquire();
        return inner.download(item, target, p, batch);
    }
    void disconnect() override {}
    void forgetSignIn() override { ++forgotten; }
    QString serviceName() const override { return QStringLiteral("Dropbox"); }
    std::atomic<int> forgotten = 0;
};

struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;
    std::shared_ptr<HeldStore> store = std::make_shared<HeldStore>();

    Program()
    {
        store->inner.addFile("/Kelvor140_mf/Kelvor140_GPRS.kfwf", "140", Monday);
        store->inner.addFile("/Kelvor140_mf/old/v1.kfwf", "v1", Monday);
        store->inner.addFile("/KelvorIn_mf/KelvorIn.kfwf", "in", Monday);
        commands->cloud.setStore(store);
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = new MainFrmWiring(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->show();
        frm->AdvToolBarPager1->setCurrentIndex(1);
    }
    TCheckCloudFiles* window() const { return wiring->cloudWindow(); }
};

} // namespace

class TestTCheckCloudFiles : public QObject
{
    Q_OBJECT

private slots:
    void connectShowsTheStoreAndWhatToFetch()
    {
        Program p;
        QVERIFY(!p.window()->isVisible());
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QVERIFY(p.window()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.window()->windowTitle(), QStringLiteral("Web File List"));
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Connected to Kelvor's account"));
        QCOMPARE(p.window()->DownloadAllGB->text(), QStringLiteral("3 Files to Download"));
        QVERIFY(p.window()->DownloadAllGB->isEnabled());
        QTreeWidget* tree = p.window()->FilesTV;
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* board = tree->topLevelItem(0);
        QCOMPARE(board->text(0), QStringLiteral("Kelvor140_mf"));
        QVERIFY(board->isExpanded());
        QCOMPARE(board->child(1)->text(0), QStringLiteral("old"));
        QVERIFY(board->child(1)->isExpanded());
    }

    // "ab<RLO>cd.bin" would read as "abnib.dc": the tree shows such a character by its code.
    void aNameThatTurnsItsTextAroundShowsTheCharacter()
    {
        Program p;
        p.store->inner.addFile(u"/KelvorIn_mf/ab\u202Ecd.bin"_qs, "x", Monday);
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTreeWidgetItem* board = p.window()->FilesTV->topLevelItem(1);
        QCOMPARE(board->text(0), QStringLiteral("KelvorIn_mf"));
        QCOMPARE(board->childCount(), 2);
        QCOMPARE(board->child(1)->text(0), QStringLiteral("ab<U+202E>cd.bin"));
    }

    // "Disconnect DropBox" is there to use: it asks, then forgets the stored sign-in.
    void disconnectForgetsTheSignInWhenTheUserSaysSo()
    {
        Program p;
        QVERIFY(p.frm->DisconnectDropBoxGB->isEnabled());
        p.dialogs.setNextAnswer(No);
        QTest::mouseClick(p.frm->DisconnectDropBoxGB, Qt::LeftButton);
        QCOMPARE(p.dialogs.shown.size(), 1);
        QCOMPARE(p.store->forgotten.load(), 0);
        p.dialogs.setNextAnswer(Yes);
        QTest::mouseClick(p.frm->DisconnectDropBoxGB, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.store->forgotten.load(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p.frm->DisconnectDropBoxGB->isEnabled(), 10000);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
    }

    void downloadAllKeepsTheWindowLiveAndHoldsTheCommandsOff()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTest::mouseClick(p.window()->DownloadAllGB, Qt::LeftButton);
        QVERIFY(p.commands->cloud.busy());
        QVERIFY(p.window()->ProgressBar->isVisible());
        QVERIFY(!p.window()->DownloadAllGB->isEnabled());
        QVERIFY(!p.window()->CloseGB->isEnabled());
        QVERIFY(!p.frm->DropBoxConnectGB->isEnabled());
        // The bar shows the bytes of the file that arrived against its listed size: 1 of "140"'s 3.
        QTRY_COMPARE_WITH_TIMEOUT(p.window()->ProgressBar->value(), 333, 10000);
        QCOMPARE(p.window()->ProgressBar->maximum(), 1000);
        p.commands->cloud.DropBoxConnectGBClick(); // held off, whatever calls it
        p.store->go.release(3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(p.dialogs.texts().last(), QStringLiteral("3 Files Downloaded"));
        QVERIFY(!p.window()->ProgressBar->isVisible());
        QCOMPARE(p.window()->DownloadAllGB->text(), QStringLiteral("No Files to Download"));
        QVERIFY(QFile::exists(p.env.catalogueRoot + "Kelvor140_mf/Kelvor140_GPRS.kfwf"));
        QVERIFY(QFile::exists(p.env.catalogueRoot + "old/v1.kfwf"));
    }

    void closeReturnsToTheToolsPage()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTest::mouseClick(p.window()->CloseGB, Qt::LeftButton);
        QVERIFY(!p.window()->isVisible());
        QCOMPARE(p.frm->AdvToolBarPager1->currentIndex(), 0);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
    }

    // The frame has a title but no close box and cannot be resized; Esc is the keyboard's "Close" and,
    // like the button, waits for a running download. So does a close box a window manager draws anyway.
    void escapeClosesAFixedFrameWithoutCloseBox_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Esc") << true;
        QTest::newRow("window manager's close") << false;
    }
    void escapeClosesAFixedFrameWithoutCloseBox()
    {
        QFETCH(bool, byKey);
        Program p;
        TCheckCloudFiles* window = p.window();
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->width() >= 465 && window->height() >= 338);

        const auto closeIt = [&] {
            if (byKey)
                QTest::keyClick(window->FilesTV, Qt::Key_Escape);
            else
                window->close();
        };
        QTest::mouseClick(window->DownloadAllGB, Qt::LeftButton);
        closeIt();
        QVERIFY(window->isVisible());
        QVERIFY(p.commands->cloud.busy());
        p.store->go.release(3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);

        closeIt();
        QVERIFY(!window->isVisible());
        QCOMPARE(p.frm->AdvToolBarPager1->currentIndex(), 0);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
    }
};

QTEST_MAIN(TestTCheckCloudFiles)
#include "TestTCheckCloudFiles.moc"
