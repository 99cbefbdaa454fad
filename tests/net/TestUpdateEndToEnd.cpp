/*
 * Runs the update check that the about box starts at program start, against a local FTP peer, once
 * per scenario. The test publishes a package and a signed update description on the peer, then
 * lets the about box's timer run the check. It then inspects the status panel texts, which files
 * the peer served, the stored last-check value, the install folder and the update log.
 * Installation wires fake dialogs, settings and clock to the real update client and FTP transport,
 * and startUp drives it tick by tick.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "net/FtpUpdateTransport.h"
#include "peers/FtpPeer.h"
#include "update/LastVersionCheck.h"
#include "update/TAboutBoxLogic.h"
#include "update/UpdateRunTexts.h"
#include "update/UpdateCheckCommands.h"
#include "update/UpdateFixtures.h"
#include "update/WebUpdateClient.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// The login the FTP peer requires; the test later checks that neither string shows up in the log,
// panel texts, status or result message.
const QString Account = QStringLiteral("kelvor-upd");
const QString Password = QStringLiteral("Fw!Upd4te#12");

// Scenario values travel through the data table as int.
enum Case { NoNewer, NewerSigned, ByteChanged, OtherKey, Downgrade, ClimbingEntry, RefusedLogin, ServerWithoutTls };

// The about box, the main window's update handlers and the client with the real FTP transport,
// against a real FTP server on loopback that serves what the test publishes; the program folder is a
// per-user install of version 1.0 made by the test.
struct Installation
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    TestSettings settings;
    FakeClock clock;
    // Members are built in declaration order, so info, client, about and commands each receive
    // objects declared above them; reordering these fields would pass references to objects not
    // yet constructed.
    tInfo info{dialogs, settings.opener()};
    WebUpdateClient client{clock};
    TAboutBoxLogic about{info, clock, client};
    UpdateCheckCommands commands{info, clock, client, about};
    QStringList panel3;
    QStringList status;
    const QString install = dir.filePath("apps/KelvorFirmwareManager");

    Installation(const FtpPeer& peer, const QByteArray& trustedKey, UpdateEncryption encryption)
    {
        info.RegPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
        // Stores a last check two days before the fake clock's now; the test later compares
        // against this value to see whether the run recorded a new check.
        info.SetVariable(ivLASTVERSIONCHECK, LastVersionCheck::Text(clock.now().addDays(-2)));
        MakeInstall(install, Version("1.0"));
        UpdateRunSettings s;
        s.server.host = "127.0.0.1";
        s.server.port = peer.port();
        s.server.userName = Account;
        s.server.password = Password;
        s.server.caFile = peer.caFile();
        s.server.encryption = encryption;
        s.server.connectTimeoutSeconds = 10;
        s.server.stallTimeoutSeconds = 10;
        s.trustedKey = trustedKey;
        s.running = Version("1.0");
        s.platform = UpdateRunJob::ThisPlatform();
        s.installFolder = install;
        client.setSettings(s);
        client.setTransport(std::make_shared<CurlFtpUpdateTransport>());
        client.setPackageTools(LinkedUpdatePackageTools());
        client.logging = true;
        client.logFileName = texts::UpdateLogFile;
        client.logFolder = dir.filePath("data");
        // Both the about box and the commands append to panel3, so its last entry is whichever
        // reported last.
        QObject::connect(&about, &TAboutBoxLogic::statusPanelText, [this](const QString& t) { panel3 << t; });
        QObject::connect(&commands, &UpdateCheckCommands::statusPanelText, [this](const QString& t) { panel3 << t; });
        QObject::connect(&client, &WebUpdateClient::Status, [this](const QString& t) { status << t; });
        about.FormCreate();
        about.setShown(true);
    }

    // The start-up check as the about box runs it, tick by tick; the run happens in place.
    void startUp()
    {
        // At most 20 ticks. The loop stops as soon as the about box stops its timer, and each tick
        // advances the fake clock by the timer's interval so time-based steps move on.
        for (int i = 0; i < 20 && about.timerRunning(); ++i) {
            about.TimerTimer();
            clock.advanceMs(TAboutBoxLogic::TimerInterval);
        }
    }
};

} // namespace

class TestUpdateEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void checkAgainstTheServer_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("panel3");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("packageSent");
        // panel3 is text the last panel entry must contain; packageSent says whether the peer
        // served the .tar.gz.
        QTest::newRow("no newer version") << int(NoNewer) << texts::NoNewVersionFound << false << false;
        QTest::newRow("newer, signed by the publisher")
            << int(NewerSigned) << texts::VersionInstalled("1.1.0.0") << true << true;
        QTest::newRow("one byte of the package changed")
            << int(ByteChanged) << texts::run::ShaDiffers << false << true;
        QTest::newRow("description signed by another key")
            << int(OtherKey) << "the update description is signed by another key" << false << false;
        QTest::newRow("downgrade") << int(Downgrade) << texts::NoNewVersionFound << false << false;
        // The ../ entry can only show up when the package is unpacked, so the package is still
        // downloaded.
        QTest::newRow("archive with a ../ entry") << int(ClimbingEntry) << "\"../evil\" climbs out" << false << true;
        QTest::newRow("refused login") << int(RefusedLogin)
                                       << "The server refused the account or the password (530 Login incorrect for "
                                          "*** with password ***)."
                                       << false << false;
        QTest::newRow("server without TLS, default settings")
            << int(ServerWithoutTls) << "The server offers no encrypted connection, and the settings require one"
            << false << false;
    }
    void checkAgainstTheServer()
    {
        QFETCH(int, scenario);
        QFETCH(QString, panel3);
        QFETCH(bool, installed);
        QFETCH(bool, packageSent);
        const Publisher publisher;
        const Publisher stranger;
        // Where no file can come over TLS (under wine), the rest of the update is tested over plain FTP.
        const bool tls = scenario != ServerWithoutTls && FtpDataOverTlsWorks();
        FtpPeer peer({Account, scenario == RefusedLogin ? "another" : Password, tls});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        Installation inst(peer, publisher.keys.publicKey,
                          tls || scenario == ServerWithoutTls ? UpdateEncryption::Required : UpdateEncryption::None);
        // Snapshots of the old version's tree and of the marker file, compared at the end to show
        // that no run touched version 1.0.
        const auto before = Tree(inst.install + "/versions/1.0.0.0");
        const QByteArray marker = ReadAll(inst.install + "/" + UpdateInstall::MarkerFile);

        QList<PackageEntry> files = ProgramFiles(Version("1.1"));
        if (scenario == ClimbingEntry)
            files.append(PackageEntry{"../evil", "x"});
        const QString name = "KelvorFirmwareManager-1.1.0.0-" + UpdateRunJob::ThisPlatform() + ".tar.gz";
        const QString built = inst.dir.filePath(name);
        QVERIFY(WritePackage(built, files));
        QByteArray bytes = ReadAll(built);
        // PackageOf reads the built file before a byte is flipped, so the description carries the
        // original's hash and the served bytes no longer match it.
        const UpdatePackage package = PackageOf(UpdateRunJob::ThisPlatform(), built);
        if (scenario == ByteChanged)
            bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 1);
        // 1.0 equals the running version and 0.9 is older; both must report that no newer version
        // was found.
        const char* version = scenario == NoNewer ? "1.0" : scenario == Downgrade ? "0.9" : "1.1";
        QVERIFY(peer.put("systemfw/" + name, bytes));
        QVERIFY(peer.put("systemfw/KelvorFirmWareManager.INF",
                         (scenario == OtherKey ? stranger : publisher).describe(Version(version), {package})));
        const QString lastCheck = inst.info.ReturnVariable(ivLASTVERSIONCHECK).toString();

        inst.startUp();

        QVERIFY(!inst.about.shown());
        QVERIFY2(inst.panel3.last().contains(panel3), qPrintable(inst.panel3.join('|')));
        QCOMPARE(peer.sent().contains(name), packageSent);
        // verdict covers the scenarios whose check reaches a decision and so stores today's date;
        // a failed login, missing TLS, foreign key, wrong hash or climbing entry leaves the old
        // value.
        const bool verdict = scenario != RefusedLogin && scenario != ServerWithoutTls && scenario != OtherKey &&
                             scenario != ByteChanged && scenario != ClimbingEntry;
        const QString stored = inst.info.ReturnVariable(ivLASTVERSIONCHECK).toString();
        if (verdict)
            QCOMPARE(LastVersionCheck::Read(stored)->date(), inst.clock.now().date());
        else
            QCOMPARE(stored, lastCheck);
        const QStringList versions =
            QDir(inst.install + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Neither place a ../evil entry could escape to exists, and apps holds nothing but the
        // install.
        QVERIFY(!QFileInfo::exists(inst.dir.filePath("evil")) && !QFileInfo::exists(inst.dir.filePath("apps/evil")));
        QCOMPARE(QDir(inst.dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"KelvorFirmwareManager"});
        QCOMPARE(Tree(inst.install + "/versions/1.0.0.0"), before);
        if (installed) {
            QCOMPARE(versions, (QStringList{"1.0.0.0", "1.1.0.0"}));
            QCOMPARE(UpdateInstall::InstalledVersion(inst.install), std::optional<ProgramVersion>(Version("1.1")));
            QCOMPARE(ReadAll(inst.install + "/versions/1.1.0.0/kelvor-firmware-manager"), ProgramBytes(Version("1.1")));
        } else {
            QCOMPARE(versions, QStringList{"1.0.0.0"});
            QCOMPARE(ReadAll(inst.install + "/" + UpdateInstall::MarkerFile), marker);
        }
        // In the no-TLS case the refusal comes before USER or PASS, so the credentials never went
        // out in clear.
        if (scenario == ServerWithoutTls)
            QVERIFY(!peer.commands().contains("USER") && !peer.commands().contains("PASS"));

        // The account and the password appear nowhere the user or the log can see.
        const QString log = QString::fromUtf8(ReadAll(inst.client.logPath()));
        // Confirms the log was written at all, so the secret checks below cannot pass on an empty
        // log.
        QVERIFY(log.contains(texts::LogStartingThreadUpdate));
        for (const QString& secret : {Account, Password}) {
            QVERIFY2(!log.contains(secret, Qt::CaseInsensitive), qPrintable(log));
            for (const QString& line : inst.panel3 + inst.status)
                QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
            QVERIFY(!inst.client.lastResult().message.contains(secret, Qt::CaseInsensitive));
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdateEndToEnd)
#include "TestUpdateEndToEnd.moc"
