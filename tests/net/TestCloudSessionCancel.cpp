#include "CloudStoreFixture.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"
#include "fakes/FakeDialogs.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString RefreshToken = "peer-refresh-token-6140";
const QString Held = "/Kelvor140_mf/b.kfwf";

// The Web File List's session on the real store, run in place as kelvor-fwm runs it, serving three
// files of one board. Signed in, it holds a refresh token the store takes; else it signs in through a
// browser the test opens but never finishes.
struct Session
{
    QTemporaryDir served;
    QTemporaryDir data;
    std::unique_ptr<CloudPeer> peer;
    TestBrowser browser;
    FakeDialogs dialogs;
    std::unique_ptr<CloudSession> session;

    // `browserOpens`: whether the desktop says it opened the browser at the sign-in's address.
    Session(bool signedIn, int signInSeconds, bool browserOpens = true)
    {
        for (const QString& name : {"a.kfwf", "b.kfwf", "c.kfwf"})
            WriteBytes(served.filePath("Kelvor140_mf/" + name), Pattern(64 * 1024, quint32(name.at(0).unicode())));
        peer = std::make_unique<CloudPeer>(CloudPeer::Options{.root = served.path(), .refreshTokens = {RefreshToken}});
        if (!peer->started())
            return;
        auto tokens =
            std::make_shared<MemoryTokens>(CloudTokens{{}, {}, signedIn ? RefreshToken : QString()}, signedIn);
        auto store = std::make_shared<DropboxStore>(
            peer->config(), tokens,
            [browserOpens, open = browser.opener(false)](const QUrl& url) { return open(url) && browserOpens; });
        store->setSignInSeconds(signInSeconds);
        session = std::make_unique<CloudSession>(dialogs, data.path());
        session->setStore(store);
    }
};

} // namespace

class TestCloudSessionCancel : public QObject
{
    Q_OBJECT

private slots:
    void aSignInAwaited_data()
    {
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QStringList>("messages");
        const QString timedOut = texts::NotReached("The sign-in in the browser did not finish in time.");
        QTest::newRow("cancelled") << true << true << texts::ConnectCancelled << QStringList();
        QTest::newRow("not finished in time") << true << false << timedOut << QStringList{timedOut};
        // The address is there to be opened by hand.
        QTest::newRow("no browser came up") << false << true << texts::ConnectCancelled << QStringList();
    }
    // While the browser's sign-in is awaited the session names its address, also when no browser came
    // up; a cancel
    // ends the wait without a message, the time-out with its reason.
    void aSignInAwaited()
    {
        QFETCH(bool, browserOpens);
        QFETCH(bool, cancel);
        QFETCH(QString, activity);
        QFETCH(QStringList, messages);
        Session s(false, 2, browserOpens);
        REQUIRE_CLOUD_PEER(*s.peer);
        QList<QUrl> shown;
        QStringList activities;
        connect(s.session.get(), &CloudSession::changed, this, [&] {
            const QUrl address = s.session->signInAddress();
            if (address.isEmpty() || shown.contains(address))
                return;
            shown << address;
            activities << s.session->activity();
            QVERIFY(s.session->cancelEnabled());
            if (cancel)
                s.session->CancelGBClick();
        });
        s.session->DropBoxConnectGBClick();
        QCOMPARE(shown, s.browser.opened());
        QCOMPARE(shown.size(), 1);
        QVERIFY2(activities.first().startsWith("Waiting for the sign-in to the firmware store in the browser, until "),
                 qPrintable(activities.first()));
        QVERIFY(!s.session->busy());
        QVERIFY(s.session->signInAddress().isEmpty());
        QCOMPARE(s.session->activity(), activity);
        QCOMPARE(s.dialogs.texts(), messages);
        QCOMPARE(s.session->connLabel(), texts::NotConnected);
    }

    // A download cancelled midway leaves no part of its file; the files not fetched are counted and
    // offered again, and the next connection finds the one that came.
    void aDownloadCancelledMidway()
    {
        Session s(true, 60);
        REQUIRE_CLOUD_PEER(*s.peer);
        CloudSession& session = *s.session;
        session.DropBoxConnectGBClick();
        QCOMPARE(session.sync().CountFilesToDownload(), 3);
        QStringList activities;
        connect(&session, &CloudSession::changed, this, [&] {
            const QString activity = session.activity();
            if (!activity.startsWith("Downloading") || activities.contains(activity))
                return;
            activities << activity;
            // Half of the held file arrived: the user cancels.
            if (activity == "Downloading Kelvor140_mf/b.kfwf (2 of 3): 50%")
                session.CancelGBClick();
        });
        QVERIFY(s.peer->send({{"hold", QJsonArray{Held}}}));
        session.DownloadAllGBClick();

        QCOMPARE(activities.first(), QStringLiteral("Downloading Kelvor140_mf/a.kfwf (1 of 3): 0%"));
        QVERIFY(activities.contains("Downloading Kelvor140_mf/a.kfwf (1 of 3): 100%"));
        QCOMPARE(activities.last(), QStringLiteral("Downloading Kelvor140_mf/b.kfwf (2 of 3): 50%"));
        QCOMPARE(session.activity(), texts::DownloadCancelled);
        const QString folder = s.data.filePath("Kelvor140_mf");
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"a.kfwf"});
        QCOMPARE(session.fetched().size(), 1);
        QCOMPARE(session.failures().size(), 1);
        QVERIFY2(session.failures().first().endsWith("b.kfwf: Cancelled."), qPrintable(session.failures().first()));
        QCOMPARE(s.dialogs.texts(), QStringList{"1 Files Downloaded\n\n" + texts::NotDownloadedHeading + '\n' +
                                                session.failures().first() + '\n' + texts::NotTriedAfterCancel(1)});
        QCOMPARE(session.downloadCaption(), texts::FilesToDownload(2));

        session.CloseGBClick();
        session.DropBoxConnectGBClick();
        QCOMPARE(session.sync().CountFilesToDownload(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCloudSessionCancel)
#include "TestCloudSessionCancel.moc"
