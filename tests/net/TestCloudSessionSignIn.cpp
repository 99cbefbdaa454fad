#include "CloudStoreFixture.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"
#include "fakes/FakeDialogs.h"

#include <QTemporaryDir>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString RefreshToken = "peer-refresh-token-8812";

// The Web File List's session on the real store, signed in once with a refresh token, with a
// served folder of one file.
struct Window
{
    QTemporaryDir served;
    QTemporaryDir data;
    std::unique_ptr<CloudPeer> peer;
    std::shared_ptr<MemoryTokens> tokens = std::make_shared<MemoryTokens>(CloudTokens{{}, {}, RefreshToken}, true);
    TestBrowser browser;
    FakeDialogs dialogs;
    std::unique_ptr<CloudSession> session;

    Window()
    {
        WriteBytes(served.filePath("Kelvor140_mf/app.kfwf"), "firmware");
        peer = std::make_unique<CloudPeer>(CloudPeer::Options{.root = served.path(), .refreshTokens = {RefreshToken}});
        if (!peer->started())
            return;
        auto store = std::make_shared<DropboxStore>(peer->config(), tokens, browser.opener());
        store->setSignInSeconds(30);
        session = std::make_unique<CloudSession>(dialogs, data.path());
        session->setStore(store);
    }
};

} // namespace

class TestCloudSessionSignIn : public QObject
{
    Q_OBJECT

private slots:
    // The store forgot every token it gave and will not renew them: the same "Web Update Files"
    // drops them and signs in through the browser, instead of saying "connect again" on every try.
    void aRefusedSignInIsRenewedInTheSameTry()
    {
        Window w;
        REQUIRE_CLOUD_PEER(*w.peer);
        w.session->DropBoxConnectGBClick();
        QCOMPARE(w.session->lastError(), QString());
        QVERIFY(w.peer->forgetAccessTokens());
        QVERIFY(w.peer->revokeRefreshTokens());

        w.session->DropBoxConnectGBClick();
        w.browser.finish();
        QCOMPARE(w.session->lastError(), QString());
        QCOMPARE(w.browser.opened().size(), 1);
        QCOMPARE(w.session->connLabel(), texts::ConnectedToAccount);
        QCOMPARE(w.session->tree().size(), 1);
        QVERIFY(w.dialogs.texts().filter("connect again").isEmpty());
        QCOMPARE(w.peer->grants(), (QStringList{"refresh_token:ok", "refresh_token:refused", "authorization_code:ok"}));
    }

    // "Disconnect DropBox" forgets the stored sign-in once the user says so; the next connection
    // then signs in anew through the browser.
    void disconnectForgetsTheStoredSignIn_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("the user says yes") << int(Yes);
        QTest::newRow("the user says no") << int(No);
    }

    void disconnectForgetsTheStoredSignIn()
    {
        QFETCH(int, answer);
        Window w;
        REQUIRE_CLOUD_PEER(*w.peer);
        w.session->DropBoxConnectGBClick();
        QCOMPARE(w.session->connLabel(), texts::ConnectedToAccount);
        QVERIFY(w.session->disconnectEnabled());

        w.dialogs.setNextAnswer(MsgButton(answer));
        w.session->DisconnectDropBoxGBClick();
        QCOMPARE(w.dialogs.texts().last(), texts::ForgetSignInQuestion);
        const bool forgotten = answer == Yes;
        QCOMPARE(w.tokens->tokens().refreshToken.isEmpty(), forgotten);
        QCOMPARE(w.tokens->tokens().accessToken.isEmpty(), forgotten);
        QCOMPARE(w.session->connLabel(), forgotten ? texts::NotConnected : texts::ConnectedToAccount);

        w.session->DropBoxConnectGBClick();
        w.browser.finish();
        QCOMPARE(w.session->lastError(), QString());
        QCOMPARE(w.browser.opened().size(), forgotten ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCloudSessionSignIn)
#include "TestCloudSessionSignIn.moc"
