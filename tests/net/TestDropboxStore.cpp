/*
 * Checks how the cloud store signs in, keeps its tokens and renews them, against a local peer that
 * serves a temporary folder and records each token grant and API request. Each test builds a
 * Served tree, a CloudPeer over it, a token holder (a CloudTokenFile on disk or MemoryTokens) and
 * a TestBrowser, then calls connect() and mostly a listing after it. The peer's recorded grants
 * and requests are then compared with the path the test expects. Where the browser takes part,
 * browser.finish() is called only after connect() has returned, and the page and statuses are read
 * after it. A token holder passed to several stores shows what a later run finds; errors are
 * matched by fragments and checked to hold no token, code, state or app key.
 */
#include "CloudStoreFixture.h"
#include "net/CloudTokenFile.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

namespace {

// The peer is given RefreshToken and DeployedRefresh as refresh tokens it accepts and
// ExpiredAccess as an access token it calls expired; grants and saved tokens are compared against
// these.
const QString RefreshToken = "peer-refresh-token-3310";
const QString DeployedRefresh = "deployed-refresh-token-9902";
const QString ExpiredAccess = "sl.expired-access-token-7781";

// A folder tree with one file, so that a listing shows whether the token works.
struct Served
{
    // The temporary folder lives as long as the Served value, so the peer's root stays on disk for
    // the whole test.
    QTemporaryDir dir;
    // One file in one top folder, so a working listing always yields exactly that folder's name at
    // the top level.
    Served() { WriteBytes(dir.filePath("Kelvor140_mf/app.kfwf"), "firmware"); }
};

// Keeps the names of the top level items in the order the listing gave them; children are not
// walked, so the file shows only as its folder.
QStringList TopNames(const QList<CloudItem>& items)
{
    QStringList names;
    for (const CloudItem& item : items)
        names << item.name;
    return names;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data adds the rows that QFETCH reads in
// the slot of the same name without it.
class TestDropboxStore : public QObject
{
    Q_OBJECT

private slots:
    // A first sign-in with an empty token file, then checks of the address sent to the browser,
    // the page shown on return, the file written, and a second store that must use that file
    // alone.
    void signsInThroughTheBrowser()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path()});
        REQUIRE_CLOUD_PEER(peer);
        QTemporaryDir home;
        CloudConfig config = peer.config();
        // The token file lies in a tokens folder that does not exist yet, so the stat() check
        // further down shows the save also made the folder.
        config.tokenFile = home.filePath("tokens/KelvorFirmwareManager-tokens.ini");
        auto tokens = std::make_shared<CloudTokenFile>(config.tokenFile);
        TestBrowser browser;
        DropboxStore store(config, tokens, browser.opener());
        // Bounds the wait for the browser's return to 30 seconds, so a broken flow fails the test
        // rather than hanging it.
        store.setSignInSeconds(30);

        // An empty error text from ErrorText means connect() succeeded.
        QCOMPARE(ErrorText(store.connect({})), QString());
        browser.finish();
        QVERIFY(store.connected());
        // Exactly one grant, by authorization code: the code from the return was exchanged once
        // and nothing else was asked.
        QCOMPARE(peer.grants(), QStringList{"authorization_code:ok"});

        // The address the user was sent to: a public client with PKCE asking for offline access.
        QCOMPARE(browser.opened().size(), 1);
        // The opened address is read as a query; redirect_uri is fully decoded so its host, path
        // and port can be compared as a URL.
        const QUrlQuery asked(browser.opened().first());
        QCOMPARE(asked.queryItemValue("client_id"), config.appKey);
        QCOMPARE(asked.queryItemValue("response_type"), QString("code"));
        QCOMPARE(asked.queryItemValue("code_challenge_method"), QString("S256"));
        QCOMPARE(asked.queryItemValue("token_access_type"), QString("offline"));
        // With PKCE the client has no secret, so the address must not carry one.
        QVERIFY(!asked.hasQueryItem("client_secret"));
        const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), QString("127.0.0.1"));
        QCOMPARE(redirect.path(), QString("/"));
        // The port the browser was sent back to must equal the port named in redirect_uri.
        QCOMPARE(browser.redirect().port(), redirect.port());
        QCOMPARE(browser.pageStatus(), 200L);
        // QVERIFY2 prints the page text if the closing hint is missing.
        QVERIFY2(browser.page().contains("close this tab"), browser.page().constData());

        // Saved at once, whole, for the user only, and good for the store.
        CloudTokens saved;
        // The tokens are read back through the same file object the store saved them with.
        QVERIFY(tokens->load(saved));
        QVERIFY(saved.accessToken.startsWith("sl."));
        QVERIFY(!saved.refreshToken.isEmpty());
        QVERIFY(saved.accessExpires > QDateTime::currentDateTimeUtc());
        // stat() takes the path in the local 8-bit file name encoding, which QFile::encodeName
        // gives.
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(config.tokenFile).constData(), &info), 0);
#ifndef Q_OS_WIN // Windows keeps a profile's folders to their user and gives a file no mode bits
        // st_mode also holds the file type bits, so only the permission bits are compared: read
        // and write for the owner, nothing for anyone else.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
#endif
        // The saved access token must also work for a real call to the peer.
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(TopNames(top), QStringList{"Kelvor140_mf"});

        // A second run takes the stored tokens: no browser, no token call.
        TestBrowser unused;
        // A new CloudTokenFile on the same path rather than the shared one, so the second store
        // can only know the tokens from the disk.
        DropboxStore again(config, std::make_shared<CloudTokenFile>(config.tokenFile), unused.opener());
        QCOMPARE(ErrorText(again.connect({})), QString());
        QCOMPARE(ListInto(again, top, {}), QString());
        QVERIFY(unused.opened().isEmpty());
        // The grant count stays at the one from the first sign-in: a token still in date needs no
        // refresh.
        QCOMPARE(peer.grants().size(), 1);
    }

    // Two ways the browser's return can fail; expected is a fragment that the error text must
    // contain.
    void refusedSignIn_data()
    {
        QTest::addColumn<bool>("deny");
        QTest::addColumn<bool>("wrongState");
        QTest::addColumn<QString>("expected");
        // deny has the peer answer with an error; wrongState has it answer with a state other than
        // the one the store sent.
        QTest::newRow("the user says no") << true << false << "not completed in the browser (access_denied)";
        QTest::newRow("an answer to another request") << false << true << "does not belong to this sign-in";
    }

    void refusedSignIn()
    {
        QFETCH(bool, deny);
        QFETCH(bool, wrongState);
        QFETCH(QString, expected);
        Served served;
        CloudPeer peer({.root = served.dir.path(), .deny = deny, .wrongState = wrongState});
        REQUIRE_CLOUD_PEER(peer);
        auto tokens = std::make_shared<MemoryTokens>();
        TestBrowser browser;
        DropboxStore store(peer.config(), tokens, browser.opener());
        // An answer with another state may be a stray one: the wait goes on until its time is up.
        store.setSignInSeconds(wrongState ? 2 : 30);

        const QString error = ErrorText(store.connect({}));
        browser.finish();
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(!store.connected());
        // The holder counts its saves, so zero shows a failed sign-in wrote nothing.
        QCOMPARE(tokens->saves(), 0);
        QVERIFY(peer.grants().isEmpty()); // no code was offered for tokens
        const QUrlQuery returned(browser.redirect());
        // Neither the state nor the code from the return, nor the app key, may appear in the error
        // text.
        QVERIFY(FreeOfSecrets(
            error, {returned.queryItemValue("state"), returned.queryItemValue("code"), peer.config().appKey}));
    }

    // Any web page can send to the return address while the sign-in waits: what carries no answer of
    // this sign-in gets an error page, and the real return still ends the wait.
    void strayRequestsDoNotEndTheSignIn()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path()});
        REQUIRE_CLOUD_PEER(peer);
        auto tokens = std::make_shared<MemoryTokens>();
        TestBrowser browser;
        // Besides the real answer, the browser sends these four requests to the return address.
        DropboxStore store(peer.config(), tokens,
                           browser.opener(true, {"code=evil&state=guess", "error=access_denied&state=guess",
                                                 "state=guess", "favicon=1"}));
        store.setSignInSeconds(30);
        QCOMPARE(ErrorText(store.connect({})), QString());
        browser.finish();
        // A code or an error with a guessed state gets 400; a query with neither gets 404. None of
        // them ends the wait, and the real answer then gets 200.
        QCOMPARE(browser.strayStatuses(), (QList<long>{400, 400, 404, 404}));
        QCOMPARE(browser.pageStatus(), 200L);
        QCOMPARE(peer.grants(), QStringList{"authorization_code:ok"});
        QVERIFY(store.connected());
    }

    // opens decides whether the browser opens at all; the cancelled row opens it and then cancels.
    void signInEndsWithoutTheBrowser_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no browser") << false << "browser could not be opened";
        QTest::newRow("cancelled while waiting") << true << "Cancelled.";
    }

    void signInEndsWithoutTheBrowser()
    {
        QFETCH(bool, opens);
        QFETCH(QString, expected);
        Served served;
        CloudPeer peer({.root = served.dir.path()});
        REQUIRE_CLOUD_PEER(peer);
        TestBrowser browser;
        // The browser from opener(false) records the address but never completes the sign-in, so
        // the wait can only end by failure or by cancel.
        const auto visit = browser.opener(false);
        // With opens false the lambda returns false before visit is called, so the store sees the
        // browser fail and nothing is recorded.
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(),
                           [&](const QUrl& url) { return opens && visit(url); });
        store.setSignInSeconds(60);
        // The second Progress member turns true once an address was opened: with opens the wait is
        // cancelled right after the browser opened; without it nothing is recorded and the
        // opener's failure decides.
        const CloudStore::Progress progress{{}, [&browser] { return !browser.opened().isEmpty(); }, {}};
        const QString error = ErrorText(store.connect(progress));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(!store.connected());
        QVERIFY(peer.grants().isEmpty());
    }

    // Each row gives the stored access token, its expiry in seconds from now, the stored refresh
    // token and the config's one, then the grants and API paths the peer must record.
    void renewsWithoutTheBrowser_data()
    {
        QTest::addColumn<QString>("storedAccess");
        QTest::addColumn<int>("expiresInSeconds"); // of the stored access token; 0: none stored
        QTest::addColumn<QString>("storedRefresh");
        QTest::addColumn<QString>("deployedRefresh");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QStringList>("requests"); // the API calls, in order

        const QString list = "/2/files/list_folder";
        const QString token = "/oauth2/token";
        // Expired a minute ago: the token call comes before the first listing.
        QTest::newRow("stored token past its time") << "sl.old" << -60 << RefreshToken << QString()
                                                    << QStringList{"refresh_token:ok"} << QStringList{token, list};
        // 20 seconds left still counts as lapsing, so it is renewed before use, as with an expired
        // token.
        QTest::newRow("stored token about to lapse") << "sl.old" << 20 << RefreshToken << QString()
                                                     << QStringList{"refresh_token:ok"} << QStringList{token, list};
        // The recorded expiry leaves an hour, so the listing goes first; the peer calls the token
        // expired, one refresh follows and the listing is repeated.
        QTest::newRow("store calls the token expired")
            << ExpiredAccess << 3600 << RefreshToken << QString() << QStringList{"refresh_token:ok"}
            << QStringList{list, token, list};
        // Nothing stored at all: the only refresh token is the one in config.refreshToken.
        QTest::newRow("refresh token from the deployment file")
            << QString() << 0 << QString() << DeployedRefresh << QStringList{"refresh_token:ok"}
            << QStringList{token, list};
        // The stored refresh token is not among the peer's accepted ones and is refused; the
        // config's one is tried next and accepted, giving two token calls before one listing.
        QTest::newRow("revoked stored, deployment's accepted")
            << "sl.old" << -60 << "revoked-refresh-token-4410" << DeployedRefresh
            << QStringList{"refresh_token:refused", "refresh_token:ok"} << QStringList{token, token, list};
    }

    void renewsWithoutTheBrowser()
    {
        QFETCH(QString, storedAccess);
        QFETCH(int, expiresInSeconds);
        QFETCH(QString, storedRefresh);
        QFETCH(QString, deployedRefresh);
        QFETCH(QStringList, grants);
        QFETCH(QStringList, requests);
        Served served;
        CloudPeer peer({.root = served.dir.path(),
                        .refreshTokens = {RefreshToken, DeployedRefresh},
                        .expiredTokens = {ExpiredAccess}});
        REQUIRE_CLOUD_PEER(peer);
        CloudConfig config = peer.config();
        config.refreshToken = deployedRefresh;
        // stored is false only for the row with both tokens empty, so MemoryTokens starts with
        // nothing there.
        const bool stored = !storedAccess.isEmpty() || !storedRefresh.isEmpty();
        // 0 means no recorded expiry and becomes a null QDateTime.
        const QDateTime expires =
            expiresInSeconds != 0 ? QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds) : QDateTime();
        auto tokens = std::make_shared<MemoryTokens>(CloudTokens{storedAccess, expires, storedRefresh}, stored);
        TestBrowser browser;
        DropboxStore store(config, tokens, browser.opener());

        QCOMPARE(ErrorText(store.connect({})), QString());
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(TopNames(top), QStringList{"Kelvor140_mf"});
        QVERIFY(browser.opened().isEmpty());
        QCOMPARE(peer.grants(), grants);
        QCOMPARE(peer.requests(), requests);
        // The renewed token is saved at once, beside a refresh token the store accepts.
        QVERIFY(tokens->saves() >= 1);
        const CloudTokens saved = tokens->tokens();
        QVERIFY(saved.accessToken.startsWith("sl.") && saved.accessToken != storedAccess);
        QVERIFY(saved.accessExpires > QDateTime::currentDateTimeUtc().addSecs(600));
        // The kept refresh token is the config's one when the stored one was refused (two grants)
        // or none was stored, and the stored one otherwise; in the revoked row grants.size() is 2,
        // so DeployedRefresh is expected.
        QCOMPARE(saved.refreshToken, grants.size() == 2 || storedRefresh.isEmpty() ? deployedRefresh : storedRefresh);
    }

    // Starts with a refresh token only, so connect() refreshes once; the peer then expires its
    // tokens, and the listing must refresh once more and repeat, giving two grants in all.
    void tokenExpiringDuringTheSessionIsRenewedOnce()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path(), .refreshTokens = {RefreshToken}});
        REQUIRE_CLOUD_PEER(peer);
        auto tokens = std::make_shared<MemoryTokens>(CloudTokens{{}, {}, RefreshToken}, true);
        DropboxStore store(peer.config(), tokens, {});
        QCOMPARE(ErrorText(store.connect({})), QString());
        QVERIFY(peer.expireTokens());
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(peer.grants(), (QStringList{"refresh_token:ok", "refresh_token:ok"}));
        QCOMPARE(TopNames(top), QStringList{"Kelvor140_mf"});
    }

    // The store forgets the tokens it issued (a password change, an app unlinked): a dead token is
    // dropped from memory and from the token file at once and renewed in the same run, whatever
    // expiry the file recorded for it.
    void revokedAccessTokenIsRenewedAtOnce_data()
    {
        QTest::addColumn<int>("expiresInSeconds"); // 0: the store named no lifetime
        QTest::newRow("hours left by the recorded expiry") << 3 * 3600;
        QTest::newRow("no recorded expiry") << 0;
    }

    void revokedAccessTokenIsRenewedAtOnce()
    {
        QFETCH(int, expiresInSeconds);
        Served served;
        CloudPeer peer({.root = served.dir.path(), .refreshTokens = {RefreshToken}});
        REQUIRE_CLOUD_PEER(peer);
        QTemporaryDir home;
        CloudConfig config = peer.config();
        config.tokenFile = home.filePath("tokens.ini");
        auto tokens = std::make_shared<CloudTokenFile>(config.tokenFile);
        {
            // The first store, in its own scope, turns the saved refresh token into an access
            // token in the file and is gone before the checks.
            DropboxStore first(config, tokens, {});
            // save() returns an empty error text on success.
            QVERIFY(tokens->save({{}, {}, RefreshToken}).isEmpty());
            QCOMPARE(ErrorText(first.connect({})), QString());
        }
        CloudTokens dead;
        QVERIFY(tokens->load(dead));
        // Rewrites the recorded expiry so the dead token looks good by its date: three hours
        // ahead, or none at all.
        dead.accessExpires = expiresInSeconds ? QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds) : QDateTime();
        QVERIFY(tokens->save(dead).isEmpty());
        // From here the peer refuses the access token now in the file.
        QVERIFY(peer.forgetAccessTokens());

        // Two runs on the same file: the first meets the dead token and must renew and save, the
        // second must find the new token and ask the peer for nothing more.
        for (int run = 1; run <= 2; ++run) {
            TestBrowser browser;
            DropboxStore store(config, tokens, browser.opener(false));
            QCOMPARE(ErrorText(store.connect({})), QString());
            QList<CloudItem> top;
            QCOMPARE(ListInto(store, top, {}), QString());
            QCOMPARE(TopNames(top), QStringList{"Kelvor140_mf"});
            QVERIFY(browser.opened().isEmpty());
        }
        // One renewal: the second run found the new token in the file.
        QCOMPARE(peer.grants(), (QStringList{"refresh_token:ok", "refresh_token:ok"}));
        CloudTokens kept;
        QVERIFY(tokens->load(kept));
        QVERIFY(kept.accessToken.startsWith("sl.") && kept.accessToken != dead.accessToken);
        // The refresh token survives the renewal unchanged.
        QCOMPARE(kept.refreshToken, RefreshToken);
    }

    // When the refresh token is refused too, neither dead token stays stored, and the next connect
    // goes straight to the browser instead of failing on them again.
    void deadSignInIsForgottenAndTheNextConnectSignsIn()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path(), .refreshTokens = {RefreshToken}});
        REQUIRE_CLOUD_PEER(peer);
        auto tokens = std::make_shared<MemoryTokens>(CloudTokens{{}, {}, RefreshToken}, true);
        {
            // Turns the stored refresh token into an access token; this is the first grant.
            DropboxStore store(peer.config(), tokens, {});
            QCOMPARE(ErrorText(store.connect({})), QString());
        }
        QVERIFY(peer.forgetAccessTokens());
        // Now the access token and the refresh token are both dead.
        QVERIFY(peer.revokeRefreshTokens());

        TestBrowser browser;
        DropboxStore store(peer.config(), tokens, browser.opener());
        store.setSignInSeconds(30);
        QCOMPARE(ErrorText(store.connect({})), QString()); // the stored token is still believed good
        QList<CloudItem> top;
        // The listing is refused, the refresh that follows is refused too, and the error tells the
        // user to connect again; a listing never opens the browser.
        const QString error = ListInto(store, top, {});
        QVERIFY2(error.contains("invalid_access_token") && error.contains("connect again"), qPrintable(error));
        QVERIFY(browser.opened().isEmpty());
        // Both tokens are cleared in the holder, not only in the store.
        QVERIFY(tokens->tokens().accessToken.isEmpty());
        QVERIFY(tokens->tokens().refreshToken.isEmpty());
        QVERIFY(!store.connected());

        // With nothing stored, this connect() goes to the browser, and finish() lets that sign-in
        // end.
        QCOMPARE(ErrorText(store.connect({})), QString());
        browser.finish();
        QCOMPARE(browser.opened().size(), 1);
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(TopNames(top), QStringList{"Kelvor140_mf"});
        // Three grants in order: the first connect's refresh, the refused refresh during the
        // listing, and the browser's code.
        QCOMPARE(peer.grants(), (QStringList{"refresh_token:ok", "refresh_token:refused", "authorization_code:ok"}));
        QVERIFY(tokens->tokens().accessToken.startsWith("sl."));
    }

    void forgetSignInDropsTheStoredTokens()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path(), .refreshTokens = {RefreshToken}});
        REQUIRE_CLOUD_PEER(peer);
        auto tokens = std::make_shared<MemoryTokens>(CloudTokens{{}, {}, RefreshToken}, true);
        TestBrowser browser;
        DropboxStore store(peer.config(), tokens, browser.opener());
        store.setSignInSeconds(30);
        QCOMPARE(ErrorText(store.connect({})), QString());
        // Clears both tokens in the holder and leaves the store unconnected, so the next connect()
        // must go through the browser.
        store.forgetSignIn();
        QVERIFY(!store.connected());
        QCOMPARE(tokens->tokens().accessToken, QString());
        QCOMPARE(tokens->tokens().refreshToken, QString());
        QCOMPARE(ErrorText(store.connect({})), QString());
        browser.finish();
        QCOMPARE(browser.opened().size(), 1);
        // The refresh from the first connect, then the code from the browser after forgetSignIn.
        QCOMPARE(peer.grants(), (QStringList{"refresh_token:ok", "authorization_code:ok"}));
    }

    void refusedTokensNeverShown_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("expected");
        // The peer echoes what it refuses, as chatty servers do.
        QTest::newRow("unknown access token")
            << "sl.unknown-access-token-5150" << QString() << "no longer accepts this program's sign-in";
        // The first row is an access token the peer never issued; here the access token is expired
        // and the refresh token is one the peer does not accept, so renewal fails too.
        QTest::newRow("expired, refresh revoked") << ExpiredAccess << "revoked-refresh-token-6620"
                                                  << "no longer accepts this program's sign-in";
    }

    void refusedTokensNeverShown()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(QString, expected);
        Served served;
        CloudPeer peer({.root = served.dir.path(), .expiredTokens = {ExpiredAccess}});
        REQUIRE_CLOUD_PEER(peer);
        // The expiry lies an hour ahead, so connect() takes the tokens as good and the refusal
        // comes only with the listing.
        auto tokens = std::make_shared<MemoryTokens>(
            CloudTokens{access, QDateTime::currentDateTimeUtc().addSecs(3600), refresh}, true);
        TestBrowser browser;
        DropboxStore store(peer.config(), tokens, browser.opener(false));
        QCOMPARE(ErrorText(store.connect({})), QString());
        QList<CloudItem> top;
        const QString error = ListInto(store, top, {});
        QVERIFY2(error.contains(expected), qPrintable(error));
        // The peer echoes the refused tokens, so the error must have dropped them along with the
        // app key.
        QVERIFY2(FreeOfSecrets(error, {access, refresh, peer.config().appKey}), qPrintable(error));
        QVERIFY(top.isEmpty());
        // A refused token during a listing does not open the browser.
        QVERIFY(browser.opened().isEmpty());
    }

    // With an empty app key, connect() fails naming the setting, opens no browser and sends the
    // peer no request.
    void withoutAppKeyNothingIsAsked()
    {
        Served served;
        CloudPeer peer({.root = served.dir.path()});
        REQUIRE_CLOUD_PEER(peer);
        CloudConfig config = peer.config();
        config.appKey.clear();
        TestBrowser browser;
        DropboxStore store(config, std::make_shared<MemoryTokens>(), browser.opener());
        QVERIFY(ErrorText(store.connect({})).contains("[Cloud] AppKey"));
        QVERIFY(browser.opened().isEmpty());
        QVERIFY(peer.requests().isEmpty());
    }
};

QTEST_MAIN(TestDropboxStore)
#include "TestDropboxStore.moc"
