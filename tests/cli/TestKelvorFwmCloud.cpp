#include "CliRun.h"
#include "cloud/CloudIndex.h"
#include "cloud/CloudTexts.h"
#include "net/CloudStoreFixture.h"
#include "net/CloudTokenKeychain.h"
#include "peers/CloudPeer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString RefreshToken = QStringLiteral("refresh-given-by-the-maker-0042");

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The store's app folder, a catalogue root, and a deployment file that points at the peer with a
// refresh token given in advance, so no browser is needed.
struct Sync
{
    QTemporaryDir dir;
    QString store = dir.filePath("store");
    QString root = dir.filePath("catalogue");
    QString config = dir.filePath("deploy.ini");
    std::unique_ptr<CloudPeer> peer;

    explicit Sync(CloudPeer::Options options = {})
    {
        Write(store + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", "image 140 v2");
        Write(store + "/Kelvor140_mf/Directions.bin", "directions");
        Write(store + "/Kelvor140_mf/same.bin", "same in 140");
        Write(store + "/Kelvor180_mf/same.bin", "same in 180");
        Write(store + "/Kelvor180_mf/old/v1.kfwf", "old image");
        options.root = store;
        options.refreshTokens = {RefreshToken};
        peer = std::make_unique<CloudPeer>(options);
        if (peer->started())
            deployment(config, dir.filePath("tokens.ini"));
    }
    // A deployment file at `path` for this peer, whose tokens go to `tokenFile`; returns `path`.
    QString deployment(const QString& path, const QString& tokenFile) const
    {
        const CloudConfig c = peer->config();
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("Cloud/AppKey", c.appKey);
        ini.setValue("Cloud/ApiBase", c.apiBase);
        ini.setValue("Cloud/ContentBase", c.contentBase);
        ini.setValue("Cloud/AuthorizeUrl", c.authorizeUrl);
        ini.setValue("Cloud/TokenUrl", c.tokenUrl);
        ini.setValue("Cloud/RefreshToken", RefreshToken);
        ini.setValue("Cloud/TokenFile", tokenFile);
        ini.setValue("Cloud/TokenEntry", c.tokenEntry);
        return path;
    }
    QStringList arguments(const QStringList& extra, const QString& deploymentFile) const
    {
        return QStringList{"cloud-sync", "--config", deploymentFile.isEmpty() ? config : deploymentFile, "--root",
                           root} +
               extra;
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"); // never a real keyring
        env.insert("HOME", dir.path());
        return env;
    }
    CliRun run(QStringList extra = {}, const QString& deploymentFile = {})
    {
        return RunFwm(arguments(extra, deploymentFile), {}, environment());
    }
    void start(QProcess& process) const
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(KFM_FWM_PATH), arguments({}, {}));
    }
};

// A run whose sign-in addresses, as it prints them, `browser` visits while it waits.
CliRun RunWithBrowser(const Sync& s, TestBrowser& browser)
{
    QProcess fwm;
    s.start(fwm);
    const auto visit = browser.opener();
    const QByteArray signIn = s.peer->config().authorizeUrl.toUtf8();
    CliRun run;
    qsizetype scanned = 0;
    const QDeadlineTimer deadline(60000);
    while (fwm.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        fwm.waitForReadyRead(100);
        run.out += fwm.readAllStandardOutput();
        for (qsizetype end; (end = run.out.indexOf('\n', scanned)) >= 0; scanned = end + 1)
            if (const QByteArray line = run.out.mid(scanned, end - scanned).trimmed(); line.startsWith(signIn))
                visit(QUrl::fromEncoded(line));
    }
    if (!fwm.waitForFinished(1000)) {
        fwm.kill();
        fwm.waitForFinished();
    }
    browser.finish();
    run.crashed = fwm.exitStatus() != QProcess::NormalExit;
    run.exitCode = fwm.exitCode();
    run.out += fwm.readAllStandardOutput();
    run.err = fwm.readAllStandardError();
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
    return run;
}

// What a run named as not used: the lines under their heading, up to the count of files to fetch.
QByteArray NotUsed(const QByteArray& out)
{
    const qsizetype from = out.indexOf(texts::NotUsedHeading.toUtf8());
    return from < 0 ? QByteArray() : out.mid(from, out.indexOf(" to Download", from) - from);
}

// The files a sync left under `root`, without the index and its lock.
QStringList FilesIn(const QString& root)
{
    QStringList files;
    const QMap<QString, QByteArray> snapshot = FolderSnapshot(root);
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        if (it.value() != "<folder>" && it.key() != texts::IndexFileName && it.key() != texts::LockFileName)
            files << it.key();
    return files;
}

// What the runs stored as their tokens, in the token file's form: the token file where no secret
// store answers (the tests' Linux session has none), the tests' own credential entry on Windows.
QByteArray StoredTokens(const Sync& s)
{
#ifdef Q_OS_WIN
    (void)s;
    CloudTokens tokens;
    CloudTokenKeychain keychain(CloudPeer::TokenEntry, 5000);
    return keychain.read(tokens) == CloudTokenKeychain::Outcome::Done ? CloudTokenFile::encode(tokens) : QByteArray();
#else
    return Read(s.dir.filePath("tokens.ini"));
#endif
}

} // namespace

class TestKelvorFwmCloud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(CloudPeer::unavailable().isEmpty(), qPrintable(CloudPeer::unavailable())); }

    void fetchesWhatChangedAndNothingTwice()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));

        CliRun run = s.run({"--dry-run"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("5 Files to Download"));
        QVERIFY(!QFile::exists(s.root + "/_KelvorFileStructure.idx"));
        QVERIFY(!run.out.contains(RefreshToken.toUtf8()));

        run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("5 Files Downloaded"));
        QCOMPARE(Read(s.root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf"), QByteArray("image 140 v2"));
        QCOMPARE(Read(s.root + "/Kelvor140_mf/Directions.bin"), QByteArray("directions"));
        QCOMPARE(Read(s.root + "/Kelvor140_mf/same.bin"), QByteArray("same in 140"));
        QCOMPARE(Read(s.root + "/Kelvor180_mf/same.bin"), QByteArray("same in 180"));
        QCOMPARE(Read(s.root + "/old/v1.kfwf"), QByteArray("old image"));
        QVERIFY(Read(s.root + "/_KelvorFileStructure.idx").startsWith("Dir:Kelvor: 0.00000000000000E+0000"));

        const int downloads = s.peer->count("/2/files/download");
        run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("No Files to Download"));
        QCOMPARE(s.peer->count("/2/files/download"), downloads);
    }

    // The store forgets every token it issued: the run renews at once from the refresh token and
    // keeps the new one; --sign-in drops even a good stored sign-in first.
    void recoversFromARevokedTokenAndSignsInAnew()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        QVERIFY2(s.run({"--dry-run"}).exitCode == 0, "first connection");
        const QByteArray first = StoredTokens(s);
        QVERIFY(first.contains("AccessToken=sl."));

        QVERIFY(s.peer->forgetAccessTokens());
        CliRun run = s.run({"--dry-run"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray renewed = StoredTokens(s);
        QVERIFY(renewed.contains("AccessToken=sl.") && renewed != first);
        QCOMPARE(s.peer->grants(), (QStringList{"refresh_token:ok", "refresh_token:ok"}));

        run = s.run({"--dry-run", "--sign-in"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(s.peer->grants().size(), 3);
        QVERIFY(StoredTokens(s) != renewed);
    }

    // A changed file whose bytes arrive damaged leaves the copy there as it was and is offered again.
    void aDamagedDownloadChangesNothing()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        QVERIFY2(s.run().exitCode == 0, "first sync");
        Write(s.store + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", "image 140 v3");
        QVERIFY(s.peer->setTimes({{"/Kelvor140_mf/Kelvor140_GPRS.kfwf", "2027-01-05T10:00:00Z"}}));
        QVERIFY(s.peer->setCorrupt({"/Kelvor140_mf/Kelvor140_GPRS.kfwf"}));
        CliRun run = s.run();
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("1 of 1 files were not fetched"));
        QCOMPARE(Read(s.root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf"), QByteArray("image 140 v2"));

        QVERIFY(s.peer->setCorrupt({}));
        run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("1 Files Downloaded"));
        QCOMPARE(Read(s.root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf"), QByteArray("image 140 v3"));
    }

    // A body longer than the listing says is not kept, and the file is offered again the next time.
    void aBodyOtherThanListedIsOfferedAgain()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        const QString path = "/Kelvor140_mf/Kelvor140_GPRS.kfwf";
        QVERIFY(s.peer->send({{"listed", QJsonObject{{path, QJsonObject{{"size", 5}}}}}}));
        CliRun run = s.run();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("1 of 5 files were not fetched"), run.err.constData());
        QVERIFY2(run.out.contains("more than the 5 bytes"), run.out.constData());
        QVERIFY(!QFile::exists(s.root + path));
        QCOMPARE(QDir(s.root + "/Kelvor140_mf").entryList(QDir::Files | QDir::Hidden).size(), 2);

        QVERIFY(s.peer->send({{"listed", QJsonObject{}}}));
        run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("1 Files Downloaded"));
        QCOMPARE(Read(s.root + path), QByteArray("image 140 v2"));
    }

    // Names the index's code page cannot hold come back from the index as they went in.
    void namesOutsideTheCodePageAreFetchedOnce()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        const QStringList names{"/Kelvor140_mf/Żuraw.bin", "/Kelvor140_mf/Кран.bin", "/Краны_mf/a.bin"};
        for (const QString& name : names)
            Write(s.store + name, name.toUtf8());
        CliRun run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("8 Files Downloaded"));
        for (const QString& name : names)
            QCOMPARE(Read(s.root + name), name.toUtf8());
        QVERIFY(Read(s.root + "/_KelvorFileStructure.idx").startsWith(QByteArray("\xEF\xBB\xBF") + "Dir:Kelvor:"));

        const int downloads = s.peer->count("/2/files/download");
        run = s.run();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.contains("No Files to Download"), run.out.constData());
        QCOMPARE(s.peer->count("/2/files/download"), downloads);
    }

    // Each entry the program cannot use is named, the rest is fetched, and the run ends in failure,
    // the next one too, without fetching anything again.
    void entriesThatCannotBeUsedAreNamed_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QJsonObject>("order"); // to the peer, before the runs
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<int>("fetched");
        const QString odd = "/Kelvor140_mf/odd.bin";
        const auto listed = [&odd](const char* field, const QJsonValue& value) {
            return QJsonObject{{"listed", QJsonObject{{odd, QJsonObject{{field, value}}}}}};
        };
        QTest::newRow("no time") << QStringList{odd} << listed("server_modified", QJsonValue::Null) << QStringList{odd}
                                 << 5;
        QTest::newRow("a time that is none")
            << QStringList{odd} << listed("server_modified", "yesterday") << QStringList{odd} << 5;
        QTest::newRow("no size") << QStringList{odd} << listed("size", QJsonValue::Null) << QStringList{odd} << 5;
        QTest::newRow("a character that turns the name around")
            << QStringList{"/Kelvor140_mf/x\u202Ey.bin"} << QJsonObject{} << QStringList{"/Kelvor140_mf/x<U+202E>y.bin"}
            << 5;
        QTest::newRow("two store folders, one folder on the PC")
            << QStringList{"/A_mf/fw/x.bin", "/B_mf/fw/x.bin"} << QJsonObject{} << QStringList{"/A_mf/fw", "/B_mf/fw"}
            << 6;
        QTest::newRow("the name of the catalogue's lock")
            << QStringList{"/" + texts::LockFileName} << QJsonObject{} << QStringList{"/" + texts::LockFileName} << 5;
        // Listed under names that no file system of the test's need hold: the store is a Linux folder.
        QTest::newRow("names Windows cannot store")
            << QStringList{"/Kelvor140_mf/a.bin", "/Kelvor140_mf/b.bin", "/Kelvor140_mf/c.bin", "/ports_mf/x.bin"}
            << QJsonObject{{"rename", QJsonObject{{"/Kelvor140_mf/a.bin", "/Kelvor140_mf/con.TXT"},
                                                  {"/Kelvor140_mf/b.bin", "/Kelvor140_mf/a|b.bin"},
                                                  {"/Kelvor140_mf/c.bin", "/Kelvor140_mf/c.bin."},
                                                  {"/ports_mf", "/Lpt1"}}}}
            << QStringList{"/Kelvor140_mf/con.TXT", "/Kelvor140_mf/a|b.bin", "/Kelvor140_mf/c.bin.", "/Lpt1"} << 5;
    }

    void entriesThatCannotBeUsedAreNamed()
    {
        QFETCH(QStringList, added);
        QFETCH(QJsonObject, order);
        QFETCH(QStringList, named);
        QFETCH(int, fetched);
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        for (const QString& path : added)
            Write(s.store + path, path.toUtf8());
        QVERIFY(s.peer->send(order));

        CliRun run = s.run({"--dry-run"});
        QCOMPARE(run.exitCode, 1);
        for (const QString& name : named)
            QVERIFY2(NotUsed(run.out).contains(name.toUtf8()), run.out.constData());
        QCOMPARE(run.out.count("to fetch "), fetched);

        run = s.run();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("not used"), run.err.constData());
        for (const QString& name : named)
            QVERIFY2(NotUsed(run.out).contains(name.toUtf8()), run.out.constData());
        QCOMPARE(run.out.count("fetched "), fetched);
        QCOMPARE(FilesIn(s.root).size(), fetched);
        QCOMPARE(Read(s.root + "/Kelvor140_mf/Directions.bin"), QByteArray("directions"));
        if (added.size() == 2) // the first folder keeps the PC folder
            QCOMPARE(Read(s.root + "/fw/x.bin"), added.first().toUtf8());

        const int downloads = s.peer->count("/2/files/download");
        run = s.run();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains("No Files to Download"), run.out.constData());
        for (const QString& name : named)
            QVERIFY2(NotUsed(run.out).contains(name.toUtf8()), run.out.constData());
        QCOMPARE(s.peer->count("/2/files/download"), downloads);
    }

    // After the second download the store turns down every sign-in it gave: the sync signs in through
    // the browser once at most, fetches the rest with a sign-in that works, and a sign-in that fails
    // ends it at once, naming what was not fetched.
    void aWithdrawnSignInIsAskedForOnce_data()
    {
        QTest::addColumn<bool>("deny");   // the user says no in the browser
        QTest::addColumn<bool>("always"); // the store turns down the new sign-in too
        QTest::addColumn<int>("fetched");
        QTest::addColumn<QString>("why");
        QTest::newRow("the user signs in anew") << false << false << 5 << QString();
        QTest::newRow("the user says no") << true << false << 2 << "access_denied";
        QTest::newRow("the store turns down the new sign-in") << false << true << 2 << "during this sync either";
    }

    void aWithdrawnSignInIsAskedForOnce()
    {
        QFETCH(bool, deny);
        QFETCH(bool, always);
        QFETCH(int, fetched);
        QFETCH(QString, why);
        Sync s({.deny = deny});
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        QVERIFY(s.peer->send({{"refuse_after", QJsonObject{{"downloads", 2}, {"always", always}}}}));

        TestBrowser browser;
        const CliRun run = RunWithBrowser(s, browser);
        QVERIFY(!run.crashed);
        QCOMPARE(s.peer->count("/oauth2/authorize"), 1);
        QCOMPARE(run.out.count("fetched "), fetched);
        QCOMPARE(FilesIn(s.root).size(), fetched);
        QCOMPARE(run.exitCode, fetched == 5 ? 0 : 1);
        if (fetched == 5)
            return;
        QVERIFY2(run.err.contains(QString("%1 of 5 files were not fetched").arg(5 - fetched).toUtf8()),
                 run.err.constData());
        QVERIFY2(run.out.contains(why.toUtf8()), run.out.constData());
        const QByteArray notFetched = run.out.mid(run.out.indexOf("Not downloaded"));
        for (const QString& file : {"Kelvor140_mf/Kelvor140_GPRS.kfwf", "Kelvor140_mf/Directions.bin",
                                    "Kelvor140_mf/same.bin", "Kelvor180_mf/same.bin", "old/v1.kfwf"})
            if (!QFile::exists(s.root + '/' + file))
                QVERIFY2(notFetched.contains(QDir::toNativeSeparators(s.root + '/' + file).toUtf8()),
                         run.out.constData());
    }

    // Two syncs of one catalogue at once, each with its own tokens: the second says so and fetches
    // nothing, while the first, whose file changed in the store as it came, leaves on the disk and in
    // the index what it fetched; the next sync brings the change.
    void oneSyncOfACatalogueAtATime()
    {
        Sync s;
        QVERIFY2(s.peer->started(), qPrintable(s.peer->error()));
        const QString big = "/Kelvor140_mf/big.bin";
        const QByteArray first(256 * 1024, '1');
        const QByteArray second(256 * 1024, '2');
        const QDateTime listed(QDate(2027, 1, 5), QTime(10, 0), Qt::UTC);
        Write(s.store + big, first);
        QVERIFY(s.peer->setTimes({{big, listed.toString(Qt::ISODate)}}));
        QVERIFY(s.peer->send({{"hold", QJsonArray{big}}}));
        QProcess running; // the window, say
        s.start(running);
        QVERIFY(s.peer->waitForHeld(big));
        Write(s.store + big, second);
        QVERIFY(s.peer->setTimes({{big, listed.addDays(1).toString(Qt::ISODate)}}));

        const QString script = s.deployment(s.dir.filePath("script.ini"), s.dir.filePath("script-tokens.ini"));
        const int requests = int(s.peer->requests().size());
        CliRun run = s.run({}, script);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(
                QString("Another sync of this catalogue is running (process %1 ").arg(running.processId()).toUtf8()),
            run.err.constData());
        QVERIFY(!run.out.contains("fetched "));
        QCOMPARE(s.peer->requests().size(), requests);
        QVERIFY(!QFile::exists(s.root + '/' + texts::IndexFileName));

        QVERIFY(s.peer->send({{"release", true}}));
        QVERIFY(running.waitForFinished(60000));
        QVERIFY2(running.exitCode() == 0, running.readAllStandardError().constData());
        QCOMPARE(Read(s.root + big), first);
        const QString day = CloudIndex::Number(CloudIndex::DayCount(listed));
        QVERIFY(Read(s.root + '/' + texts::IndexFileName).contains(("File:big.bin:" + day + ':' + day).toUtf8()));

        run = s.run({}, script);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("1 Files Downloaded"));
        QCOMPARE(Read(s.root + big), second);
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmCloud)
#include "TestKelvorFwmCloud.moc"
