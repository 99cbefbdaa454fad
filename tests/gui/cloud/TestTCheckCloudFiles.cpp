/*
 * Drives the "Web File List" window through the main frame's ribbon, first on the held store from
 * HeldStoreProgram.h and then on a DropboxStore that talks to a local HTTP peer. Each slot builds
 * a fresh program, clicks Connect, waits until the cloud commands are no longer busy, and then
 * checks the window's tree, buttons, activity line and message boxes. Downloads and sign-ins are
 * kept running on purpose, by the held store's semaphore or by the peer's hold command, so that
 * Cancel, Esc and the close box can be tried while work is still in progress. The peer-backed
 * tests share StoreProgram and WorkControls, and end their work through endBy.
 */
#include "HeldStoreProgram.h"
#include "cloud/CloudTexts.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "net/CloudStoreFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>

using namespace kfm;
using namespace kfm::test;

namespace {

// The controls for the running work, found by their names.
struct WorkControls
{
    // Looks up each control by its object name. Any of the three is null when no child has that
    // name, so callers check found() before they use them.
    explicit WorkControls(const QWidget* window)
        : cancel(window->findChild<QPushButton*>("CancelGB")), activity(window->findChild<QLabel*>("ActivityLBL")),
          address(window->findChild<QLineEdit*>("SignInAddressED"))
    {}
    bool found() const { return cancel && activity && address; }
    QPushButton* cancel;
    QLabel* activity;
    QLineEdit* address;
};

// The peer accepts this as a refresh token. A signed-in program stores it, so connecting does not
// need the browser.
const QString RefreshToken = QStringLiteral("peer-refresh-token-3390");
// The second of the three served files. The download test asks the peer to hold it.
const QString Held = QStringLiteral("/Kelvor140_mf/b.kfwf");

// The window on the store's HTTP API (tests/peers/cloud_peer.py), serving three files of one board.
// Signed in, a refresh token the store takes is stored; else the connection signs in through a
// browser that the test opens but never finishes.
struct StoreProgram : TestComposition
{
    // The folder the peer serves. It lives as long as the program.
    QTemporaryDir served;
    std::unique_ptr<CloudPeer> peer;
    std::shared_ptr<MemoryTokens> tokens;
    TestBrowser browser;
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    explicit StoreProgram(bool signedIn, int signInSeconds = 60)
    {
        // Writes three 64 KiB files. Pattern gets a different second argument for each file, taken
        // from the first letter of its name.
        for (const QString& name : {"a.kfwf", "b.kfwf", "c.kfwf"})
            WriteBytes(served.filePath("Kelvor140_mf/" + name), Pattern(64 * 1024, quint32(name.at(0).unicode())));
        peer = std::make_unique<CloudPeer>(CloudPeer::Options{.root = served.path(), .refreshTokens = {RefreshToken}});
        // When signed out, the token record holds an empty refresh token and false, so connecting
        // has to go through the browser.
        tokens = std::make_shared<MemoryTokens>(CloudTokens{{}, {}, signedIn ? RefreshToken : QString()}, signedIn);
        // If the peer did not start, the constructor stops here and frm and wiring stay null.
        if (!peer->started())
            return;
        auto store = std::make_shared<DropboxStore>(peer->config(), tokens, browser.opener(false));
        // The number of seconds the store waits for a browser sign-in.
        // aSignInNotFinishedEndsAtItsTimeOut passes 2 so that it reaches the time-out quickly.
        store->setSignInSeconds(signInSeconds);
        commands->cloud.setStore(store);
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->show();
        // The tests start on ribbon page 1. closeReturnsToTheToolsPage checks that closing the
        // window sets it back to page 0.
        frm->AdvToolBarPager1->setCurrentIndex(1);
    }
    TCheckCloudFiles* window() const { return wiring->cloudWindow(); }
    QStringList boardFolder() const
    {
        // Lists hidden and system files as well, so a partial or temporary file left by a
        // cancelled download would also show up here.
        return QDir(env.catalogueRoot + "Kelvor140_mf").entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Cancel, Esc (in the address line while it shows) or the close box.
    void endBy(const QString& how) const
    {
        const WorkControls w(window());
        // Esc goes to the address line while a sign-in shows it, and to the file tree otherwise.
        // The cast gives both branches of ?: the common type QWidget*, which the language does not
        // infer from two different derived pointer types.
        if (how == "Cancel")
            QTest::mouseClick(w.cancel, Qt::LeftButton);
        else if (how == "Esc")
            QTest::keyClick(w.address->isVisible() ? static_cast<QWidget*>(w.address) : window()->FilesTV,
                            Qt::Key_Escape);
        else
            window()->close();
    }
};

} // namespace

class TestTCheckCloudFiles : public QObject
{
    Q_OBJECT

private slots:
    // The window stays hidden until Connect and appears on the click, before the listing ends. It
    // then shows two top-level board folders, and Kelvor140_mf has its subfolder "old" as its
    // second child; both are expanded.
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
        // Added before connecting, so the listing holds it beside KelvorIn.kfwf as the folder's
        // second child.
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
        // Answering No shows the question once and leaves the store's forgetSignIn count at 0.
        p.dialogs.setNextAnswer(No);
        QTest::mouseClick(p.frm->DisconnectDropBoxGB, Qt::LeftButton);
        QCOMPARE(p.dialogs.shown.size(), 1);
        QCOMPARE(p.store->forgotten.load(), 0);
        p.dialogs.setNextAnswer(Yes);
        QTest::mouseClick(p.frm->DisconnectDropBoxGB, Qt::LeftButton);
        // The count and the button are polled with a time-out until they settle after the
        // confirmed click.
        QTRY_COMPARE_WITH_TIMEOUT(p.store->forgotten.load(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p.frm->DisconnectDropBoxGB->isEnabled(), 10000);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
        QCOMPARE(p.logic->controls().statusPanel3, texts::SignInForgotten);
    }

    // The commands report busy right after the click. From then until the work ends, the progress
    // bar shows and Download All, Close and the ribbon's Connect are disabled.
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
        // Each HeldStore fetch takes one permit, so three permits let all three waiting downloads
        // go through.
        p.store->go.release(3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        // The report counts all three files, and after that Download All has nothing left to
        // offer.
        QCOMPARE(p.dialogs.texts().last(), QStringLiteral("3 Files Downloaded"));
        QVERIFY(!p.window()->ProgressBar->isVisible());
        QCOMPARE(p.window()->DownloadAllGB->text(), QStringLiteral("No Files to Download"));
        QVERIFY(QFile::exists(p.env.catalogueRoot + "Kelvor140_mf/Kelvor140_GPRS.kfwf"));
        // v1.kfwf is listed under Kelvor140_mf/old in the store, yet it is expected in the
        // catalogue root's old folder.
        QVERIFY(QFile::exists(p.env.catalogueRoot + "old/v1.kfwf"));
    }

    void closeReturnsToTheToolsPage()
    {
        Program p;
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        // With no work running, Close hides the window, turns the ribbon back to page 0 and leaves
        // the label at "Not connected".
        QTest::mouseClick(p.window()->CloseGB, Qt::LeftButton);
        QVERIFY(!p.window()->isVisible());
        QCOMPARE(p.frm->AdvToolBarPager1->currentIndex(), 0);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
    }

    // The frame has a title and a close box and cannot be resized. Esc cancels a running download and
    // then, like the button, closes; the close box cancels it and closes once it has ended.
    void escapeAndCloseBoxEndARunningDownload_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Esc") << true;
        QTest::newRow("close box") << false;
    }
    void escapeAndCloseBoxEndARunningDownload()
    {
        // Each row ends the same held download, either by Esc in the tree or by the window's close
        // box.
        QFETCH(bool, byKey);
        Program p;
        TCheckCloudFiles* window = p.window();
        const WorkControls w(window);
        QVERIFY(w.found());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        // Equal minimum and maximum sizes keep the frame from being resized. The sizes are checked
        // after connecting has shown the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->width() >= 465 && window->height() >= 338);

        // Used again after the cancel: for Esc, the second press closes the window.
        const auto closeIt = [&] {
            if (byKey)
                QTest::keyClick(window->FilesTV, Qt::Key_Escape);
            else
                window->close();
        };
        // Cancel is enabled as soon as the download starts. HeldStore reports 1 of the first
        // file's 3 bytes, which the activity line shows as 33%.
        QTest::mouseClick(window->DownloadAllGB, Qt::LeftButton);
        QVERIFY(w.cancel->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w.activity->text(),
                                  QStringLiteral("Downloading Kelvor140_mf/Kelvor140_GPRS.kfwf (1 of 3): 33%"), 10000);
        // While HeldStore's fetch waits for a permit, it checks its cancel callback every 10 ms,
        // so the cancel ends the first file without any permit being released.
        closeIt();
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        // Esc only cancels and leaves the window open. The close box hides the window once the
        // work has ended.
        QCOMPARE(window->isVisible(), byKey);
        QVERIFY(p.dialogs.texts().last().contains("Kelvor140_GPRS.kfwf: Cancelled."));
        // The files after the cancelled one are reported as not tried.
        QVERIFY(p.dialogs.texts().last().contains("2 more files were not tried, as the download was cancelled."));
        if (byKey) {
            QCOMPARE(w.activity->text(),
                     QStringLiteral("Cancelled: the files not downloaded are offered again next time."));
            // All three files are offered again, since none of them finished.
            QCOMPARE(window->DownloadAllGB->text(), QStringLiteral("3 Files to Download"));
            closeIt();
            QVERIFY(!window->isVisible());
        }
        // Either way, the ribbon is back on page 0 and the label says the store is not connected.
        QCOMPARE(p.frm->AdvToolBarPager1->currentIndex(), 0);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
    }

    // Rows shared by the two peer tests below. Each row ends the work in one of the three ways
    // endBy knows.
    void waysToEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close box";
    }

    // A sign-in awaited in the browser says so, with the address to open by hand, and can be ended:
    // no message box follows a cancel the user asked for.
    void aSignInAwaitedSaysWhereAndEndsOnRequest_data() { waysToEnd_data(); }
    void aSignInAwaitedSaysWhereAndEndsOnRequest()
    {
        QFETCH(QString, how);
        // Signed out, so connecting has to wait for a browser sign-in.
        StoreProgram p(false);
        // Checked before window(), which uses the wiring that is set only once the peer has
        // started.
        REQUIRE_CLOUD_PEER(*p.peer);
        TCheckCloudFiles* window = p.window();
        const WorkControls w(window);
        QVERIFY(w.found());
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        // The address line must show exactly the URL handed to the browser, fully encoded.
        QTRY_COMPARE_WITH_TIMEOUT(p.browser.opened().size(), 1, 10000);
        const QString address = p.browser.opened().first().toString(QUrl::FullyEncoded);
        QTRY_COMPARE_WITH_TIMEOUT(w.address->text(), address, 10000);
        QVERIFY(w.address->isVisible());
        QVERIFY(w.address->isReadOnly());
        QVERIFY2(w.activity->text().startsWith("Waiting for the sign-in to the firmware store in the browser, until "),
                 qPrintable(w.activity->text()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Web File List - PLEASE WAIT"));
        QVERIFY(w.cancel->isEnabled());
        // While the sign-in is awaited, Close is disabled, and only Cancel, Esc or the close box
        // can end the work.
        QVERIFY(!window->CloseGB->isEnabled());

        p.endBy(how);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        // A cancel the user asked for shows no message box, and the peer's token endpoint gets no
        // request.
        QCOMPARE(p.dialogs.texts(), QStringList());
        QCOMPARE(p.peer->count("/oauth2/token"), 0);
        QCOMPARE(p.frm->ConnLbl->text(), QStringLiteral("Not connected"));
        // The close box hides the window at once, so the remaining checks apply only to Cancel and
        // Esc.
        if (how == "close box") {
            QVERIFY(!window->isVisible());
            return;
        }
        QVERIFY(window->isVisible());
        QCOMPARE(w.activity->text(), QStringLiteral("Cancelled: the store was not listed."));
        QVERIFY(!w.address->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Web File List"));
        // With nothing running, Cancel is off again, and Esc in the tree closes the window instead
        // of cancelling.
        QVERIFY(!w.cancel->isEnabled());
        QTest::keyClick(window->FilesTV, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // A sign-in never finished ends at its time-out, which says why.
    void aSignInNotFinishedEndsAtItsTimeOut()
    {
        // A 2-second sign-in limit. The busy wait below allows 15 s, well past it.
        StoreProgram p(false, 2);
        REQUIRE_CLOUD_PEER(*p.peer);
        TCheckCloudFiles* window = p.window();
        const WorkControls w(window);
        QVERIFY(w.found());
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.address->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 15000);
        const QString why = QStringLiteral("The sign-in in the browser did not finish in time.");
        // Exactly one message box, with the time-out reason after a line break. The activity line
        // ends with the same reason.
        QCOMPARE(p.dialogs.texts(), QStringList{"The firmware store could not be reached:\n" + why});
        QVERIFY(w.activity->text().endsWith(why));
        QVERIFY(!w.address->isVisible());
        QVERIFY(!w.cancel->isEnabled());
        // Once the time-out has passed, Close is the way out again.
        QVERIFY(window->CloseGB->isEnabled());
    }

    // A download shows its file and percentage, and can be ended: the file that was coming leaves
    // nothing behind, and it and the files not tried are offered again.
    void aDownloadShowsItsFileAndEndsOnRequest_data() { waysToEnd_data(); }
    void aDownloadShowsItsFileAndEndsOnRequest()
    {
        QFETCH(QString, how);
        // Signed in with the accepted refresh token, so connecting lists the store without the
        // browser.
        StoreProgram p(true);
        REQUIRE_CLOUD_PEER(*p.peer);
        TCheckCloudFiles* window = p.window();
        const WorkControls w(window);
        QVERIFY(w.found());
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(window->DownloadAllGB->text(), QStringLiteral("3 Files to Download"));

        // The peer is told to hold b.kfwf before Download All starts. a.kfwf completes, and the
        // download stops inside the second of the three files.
        QVERIFY(p.peer->send({{"hold", QJsonArray{Held}}}));
        QTest::mouseClick(window->DownloadAllGB, Qt::LeftButton);
        // Waits until the peer actually holds the request, so that the cancel below hits b.kfwf
        // and not a later file.
        QVERIFY(p.peer->waitForHeld(Held));
        QTRY_COMPARE_WITH_TIMEOUT(w.activity->text(), QStringLiteral("Downloading Kelvor140_mf/b.kfwf (2 of 3): 50%"),
                                  10000);
        QVERIFY(w.cancel->isEnabled());
        p.endBy(how);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);

        // value(0) gives an empty string when no dialog was shown, and the check below then fails
        // and prints it.
        const QString report = p.dialogs.texts().value(0);
        // Only a.kfwf finished: b.kfwf was cancelled and c.kfwf was never started.
        QVERIFY2(report.startsWith("1 Files Downloaded\n") && report.contains("b.kfwf: Cancelled.") &&
                     report.endsWith("1 more file was not tried, as the download was cancelled."),
                 qPrintable(report));
        // The cancelled file leaves nothing in the board folder, hidden or not.
        QCOMPARE(p.boardFolder(), QStringList{"a.kfwf"});
        QCOMPARE(window->isVisible(), how != "close box");
        if (window->isVisible()) {
            QCOMPARE(w.activity->text(),
                     QStringLiteral("Cancelled: the files not downloaded are offered again next time."));
            // b.kfwf and c.kfwf are offered again, which makes 2 of the 3.
            QCOMPARE(window->DownloadAllGB->text(), QStringLiteral("2 Files to Download"));
            QTest::keyClick(window->FilesTV, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }
        // The next time, from the index.
        QTest::mouseClick(p.frm->DropBoxConnectGB, Qt::LeftButton);
        // After reconnecting, a.kfwf still counts as downloaded, so only b.kfwf and c.kfwf remain.
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QCOMPARE(window->DownloadAllGB->text(), QStringLiteral("2 Files to Download"));
    }
};

QTEST_MAIN(TestTCheckCloudFiles)
#include "TestTCheckCloudFiles.moc"
