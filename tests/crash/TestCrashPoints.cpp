#include "CrashPoints.h"
#include "net/CloudTokenFile.h"
#include "peers/CloudPeer.h"
#include "peers/FtpPeer.h"
#include "shell/BuildInfo.h"
#include "update/UpdateFixtures.h"
#include "update/UpdateRunJob.h"

#include <QSettings>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kfm;
using namespace kfm::test;

namespace {

enum class Operation {
    SetupSave,
    ParameterWrite,
    FirstParameterWrite,
    FirmwareWrite,
    TokenFile,
    FirstSync,
    ChangedSync,
    Update
};

const QString RefreshToken = QStringLiteral("refresh-for-the-crash-points-7731");

bool Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A whole token file that keeps the refresh token, with whichever access token the store gave this
// time or none: a run drops a refused one before it renews it.
bool WholeTokens(const QByteArray& bytes)
{
    CloudTokens tokens;
    return bytes.endsWith('\n') && CloudTokenFile::decode(bytes, tokens) && tokens.refreshToken == RefreshToken &&
           (tokens.accessToken.isEmpty() || tokens.accessToken.startsWith("sl."));
}

// A lock file holds its holder's words while held; the lock itself dies with its process.
bool AnyLockWords(const QByteArray&)
{
    return true;
}

// The cloud store with a few small files, and a deployment file pointing at it with a refresh token
// given in advance. The tokens go to a folder of their own, so that a run's steps there count apart.
struct Cloud
{
    QTemporaryDir& dir;
    QString store = dir.filePath("store");
    QString config = dir.filePath("deploy.ini");
    QString tokens = dir.filePath("secrets");
    std::unique_ptr<CloudPeer> peer;

    explicit Cloud(QTemporaryDir& d) : dir(d)
    {
        Put(store + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", QByteArray(3000, 'a'));
        Put(store + "/Kelvor140_mf/Directions.bin", "directions v1");
        Put(store + "/Kelvor180_mf/Kelvor180.kfwf", QByteArray(2000, 'b'));
        Put(store + "/Readme.txt", "readme v1");
        peer = std::make_unique<CloudPeer>(
            CloudPeer::Options{.root = store, .refreshTokens = {RefreshToken}, .lifetime = 600});
        if (!peer->started())
            return;
        const CloudConfig c = peer->config();
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("Cloud/AppKey", c.appKey);
        ini.setValue("Cloud/ApiBase", c.apiBase);
        ini.setValue("Cloud/ContentBase", c.contentBase);
        ini.setValue("Cloud/AuthorizeUrl", c.authorizeUrl);
        ini.setValue("Cloud/TokenUrl", c.tokenUrl);
        ini.setValue("Cloud/RefreshToken", RefreshToken);
        ini.setValue("Cloud/TokenFile", tokens + "/tokens.ini");
        ini.setValue("Cloud/TokenEntry", c.tokenEntry);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"); // the token file, never a keyring
        env.insert("HOME", dir.path());
        return env;
    }
    QStringList sync(const QString& root) const { return {"cloud-sync", "--config", config, "--root", root}; }
    // Newer bytes for two files, and a file in a new folder.
    bool change()
    {
        Put(store + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", QByteArray(3000, 'c'));
        Put(store + "/Readme.txt", "readme v2, longer");
        Put(store + "/KelvorIn_mf/KelvorIn.kfwf", QByteArray(1500, 'd'));
        return peer->setTimes(
            {{"/Kelvor140_mf/Kelvor140_GPRS.kfwf", "2031-02-03T04:05:06Z"}, {"/Readme.txt", "2031-02-03T04:05:07Z"}});
    }
};

bool Ran(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const CliRun run = RunFwm(arguments, {}, env);
    if (run.exitCode != 0)
        qWarning().noquote() << arguments.first() << "failed:" << run.err;
    return run.exitCode == 0 && !run.crashed;
}

// A publisher's release of version 99.1 on the update server, signed with a key made for the test.
struct Release
{
    QTemporaryDir& dir;
    QString secret = dir.filePath("update.key");
    QString publicKey = dir.filePath("update.pub");
    QString config = dir.filePath("deploy-update.ini");
    FtpPeer peer{{"kfm-crash-upd", "Crash#Upd-pw", false}};

    explicit Release(QTemporaryDir& d) : dir(d) {}

    QString publish()
    {
        if (!peer.started())
            return peer.error();
        const QString package =
            dir.filePath(QStringLiteral("KelvorFirmwareManager-99.1-%1.tar.gz").arg(UpdateRunJob::ThisPlatform()));
        const QString release = dir.filePath("release");
        if (!QDir().mkpath(release) || !Ran({"update-keygen", "--secret", secret, "--public", publicKey}) ||
            !WritePackage(package, ProgramFiles(Version("99.1"))) ||
            !Ran({"sign-update", "--secret", secret, "--version", "99.1", "--out", release, "--package",
                  UpdateRunJob::ThisPlatform() + "=" + package}))
            return "the release could not be made";
        for (const QString& name : QDir(release).entryList(QDir::Files))
            if (!peer.put("systemfw/" + name, ReadAll(QDir(release).filePath(name))))
                return "the release could not be put on the server";
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("Update/Host", "127.0.0.1");
        ini.setValue("Update/Port", peer.port());
        ini.setValue("Update/UserName", "kfm-crash-upd");
        ini.setValue("Update/Password", "Crash#Upd-pw");
        ini.setValue("Update/Encryption", "none");
        ini.setValue("Update/PublicKey", QString::fromLatin1(ReadAll(publicKey)).trimmed());
        return {};
    }
};

// The version the marker of `install` names has a folder that holds its package's files, all whole.
QString StartsAWholeVersion(const QString& install)
{
    const std::optional<ProgramVersion> version = UpdateInstall::InstalledVersion(install);
    if (!version)
        return "the marker names no version";
    const QString own = UpdateInstall::VersionsFolder + "/" + version->toString();
    QMap<QString, QByteArray> expected;
    for (const PackageEntry& e : ProgramFiles(*version))
        if (e.path.startsWith(own + "/"))
            expected.insert(e.path.mid(own.size() + 1), e.kind == PackageEntry::Folder ? "<folder>" : e.data);
    if (Tree(QDir(install).filePath(own)) != expected)
        return QStringLiteral("the marker names %1, whose folder is not whole").arg(version->toString());
    return {};
}

bool Names(const QStringList& faults, const QString& known)
{
    return std::any_of(faults.cbegin(), faults.cend(), [&known](const QString& f) { return f.contains(known); });
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestCrashPoints : public QObject
{
    Q_OBJECT

private slots:
    // The power-cut model on logs written by hand: each breach named by the step that made it, none
    // in a run that keeps the protocol.
    void powerCutModelNamesEachBreach_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("breaches");
        const QByteArray write = "1 create 0 f 1:10 1:3 /w/d/.a.tmp\n2 write 0 f 1:10 - /w/d/.a.tmp\n";
        const QByteArray flush = "3 fsync 0 f 1:10 - /w/d/.a.tmp\n";
        const QByteArray name = "4 rename 0 f 1:10 1:3,1:3 /w/d/.a.tmp\t/w/d/a\n";
        const QByteArray folder = "5 fsync 0 d 1:3 - /w/d\n";
        const QByteArray commit = "6 create 0 f 1:11 1:2 /w\n7 write 0 f 1:11 - /w/#11 (deleted)\n"
                                  "8 fsync 0 f 1:11 - /w/#11 (deleted)\n9 link 0 f 1:11 1:2 /proc/1/fd/4\t/w/i.x\n"
                                  "10 rename 0 f 1:11 1:2,1:2 /w/i.x\t/w/index\n11 fsync 0 d 1:2 - /w\n";
        QTest::newRow("kept") << write + flush + name + folder + commit << QStringList{};
        QTest::newRow("a syncfs flushes files and folders")
            << write + "3 syncfs 0 f 1:10 - /w/d/.a.tmp\n" + name + "5 syncfs 0 f 1:2 - /w\n" + commit << QStringList{};
        QTest::newRow("named before the flush")
            << write + name + folder << QStringList{"step 4 (rename /w/d/a) names a file whose last write, step 2"};
        QTest::newRow("written after the flush")
            << write + flush + "4 write 0 f 1:10 - /w/d/.a.tmp\n5 rename 0 f 1:10 1:3,1:3 /w/d/.a.tmp\t/w/d/a\n" +
                   "6 fsync 0 d 1:3 - /w/d\n"
            << QStringList{"step 5 (rename /w/d/a) names a file whose last write, step 4"};
        QTest::newRow("committed before the folder")
            << write + flush + name + commit + "12 fsync 0 d 1:3 - /w/d\n"
            << QStringList{"step 10 (rename /w/index) commits before the folder /w/d of step 4 (rename /w/d/a)"};
        QTest::newRow("success with a folder not flushed")
            << write + flush + name << QStringList{"ended in success with the folder /w/d of step 4"};
        QTest::newRow("a failed rename names nothing") << write + "4 rename -2 f 1:10 1:3,1:3 /w/d/.a.tmp\t/w/d/a\n"
                                                       << QStringList{};
    }
    void powerCutModelNamesEachBreach()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, breaches);
        QTemporaryDir dir;
        QVERIFY(Put(dir.filePath("steps.log"), log));
        const QStringList found = PowerCutViolations(ReadCrashLog(dir.filePath("steps.log")), {"/w/index"}, true);
        QCOMPARE(found.size(), breaches.size());
        for (int i = 0; i < breaches.size(); ++i)
            QVERIFY2(found[i].contains(breaches[i]), qPrintable(found[i]));
    }

    void survivesAStopAtEveryStep_data()
    {
        QTest::addColumn<Operation>("operation");
        // Faults the program still has, each as a part of the rig's text for it.
        QTest::addColumn<QStringList>("knownFaults");
        // QSaveFile links its file to a temporary name and renames that over the target: a stop in
        // between leaves the temporary file (a whole copy of what was being written). The token file
        // and the catalogue are the program's own folders, where the next run removes them; beside a
        // setup file in the user's folder, a file of that name may be the user's.
        const QString tempLeft = QStringLiteral("the next run left files that an uninterrupted run does not: ");
        QTest::newRow("setup file save") << Operation::SetupSave << QStringList{tempLeft + "crane.kvpf."};
        QTest::newRow("parameter write") << Operation::ParameterWrite << QStringList{};
        QTest::newRow("parameter write to an empty stick") << Operation::FirstParameterWrite << QStringList{};
        QTest::newRow("firmware write") << Operation::FirmwareWrite << QStringList{};
        QTest::newRow("token file") << Operation::TokenFile << QStringList{};
        QTest::newRow("first cloud sync") << Operation::FirstSync << QStringList{};
        QTest::newRow("cloud sync with changed files") << Operation::ChangedSync << QStringList{};
        QTest::newRow("update install") << Operation::Update << QStringList{};
    }

    void survivesAStopAtEveryStep()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, knownFaults);
        QTemporaryDir dir;
        CrashScenario s;
        s.work = dir.filePath("work");
        s.start = dir.filePath("start");
        QVERIFY(QDir().mkpath(s.start));
        std::unique_ptr<Cloud> cloud;
        std::unique_ptr<Release> release;
        if (operation >= Operation::TokenFile && operation <= Operation::ChangedSync) {
            cloud = std::make_unique<Cloud>(dir);
            QVERIFY2(cloud->peer->started(), qPrintable(cloud->peer->error()));
            s.environment = cloud->environment();
        }
        const QString setup = DataFile("CliSetupAnsi.kvpf");

        switch (operation) {
        case Operation::SetupSave:
            QVERIFY(Ran({"normalize", "--setup", DataFile("CliSetupUtf8.kvpf"), "--out", s.start + "/crane.kvpf"}));
            s.arguments = {"normalize", "--setup", setup, "--out", s.work + "/crane.kvpf"};
            break;
        case Operation::ParameterWrite:
        case Operation::FirstParameterWrite:
            if (operation == Operation::ParameterWrite)
                QVERIFY(Ran({"write-params", "--setup", setup, "--stick", s.start, "--mark", "none"}));
            s.arguments = {"write-params", "--setup", setup, "--stick", s.work, "--mark", "all"};
            break;
        case Operation::FirmwareWrite: {
            QVERIFY(Put(dir.filePath("old.kfwf"), QByteArray(40000, 'o')));
            QVERIFY(Put(dir.filePath("new.kfwf"), QByteArray(50000, 'n')));
            const QStringList write{"write-firmware", "--board", "kelvor180", "--stick"};
            QVERIFY(Ran(write + QStringList{s.start, "--file", dir.filePath("old.kfwf")}));
            s.arguments = write + QStringList{s.work, "--file", dir.filePath("new.kfwf")};
            break;
        }
        case Operation::TokenFile:
            // The store forgets the access token of the starting state, so that every run renews it.
            QVERIFY(Ran(cloud->sync(dir.filePath("catalogue")) << "--dry-run", s.environment));
            QVERIFY(CopyTree(cloud->tokens, s.start));
            QVERIFY(cloud->peer->forgetAccessTokens());
            s.work = cloud->tokens;
            s.arguments = cloud->sync(dir.filePath("catalogue")) << "--dry-run";
            s.variable.insert("tokens.ini", WholeTokens);
            break;
        case Operation::Update:
            break;
        case Operation::FirstSync:
        case Operation::ChangedSync:
            if (operation == Operation::ChangedSync) {
                QVERIFY(Ran(cloud->sync(s.start), s.environment));
                QVERIFY(cloud->change());
            }
            s.arguments = cloud->sync(s.work);
            s.commitFiles = {"_KelvorFileStructure.idx"};
            s.variable.insert("_KelvorFileStructure.idx.lock", AnyLockWords);
            break;
        }

        if (operation == Operation::Update) {
            release = std::make_unique<Release>(dir);
            const QString problem = release->publish();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY(MakeInstall(s.start, Version(FileVersion)));
            s.arguments = {"check-update", "--config", release->config, "--folder", s.work, "--install"};
            s.commitFiles = {UpdateInstall::MarkerFile};
            s.variable.insert(QFileInfo(UpdateInstall::LockFile(s.work)).fileName(), AnyLockWords);
            // The next run tidies away the version that no longer starts.
            s.mayGo = {UpdateInstall::VersionsFolder + "/" + Version(FileVersion).toString()};
            s.afterStop = [&s] { return StartsAWholeVersion(s.work); };
        }

        const CrashReport report = CrashRig(s).runAll();
        qInfo().noquote() << QTest::currentDataTag() << ":" << report.stopPoints << "stop points in" << report.ms
                          << "ms";
        QStringList unknown;
        for (const QString& fault : report.failures + report.powerCut) {
            qInfo().noquote() << fault;
            if (!std::any_of(knownFaults.cbegin(), knownFaults.cend(),
                             [&fault](const QString& known) { return fault.contains(known); }))
                unknown << fault;
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
        // A mended fault fails here too, so that its line leaves the table.
        for (const QString& known : std::as_const(knownFaults)) {
            QEXPECT_FAIL("", qPrintable(known), Continue);
            QVERIFY(!Names(report.failures, known) && !Names(report.powerCut, known));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashPoints)
#include "TestCrashPoints.moc"
