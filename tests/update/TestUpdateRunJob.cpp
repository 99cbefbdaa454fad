#include "UpdateFixtures.h"
#include "fakes/FakeUpdateTransport.h"
#include "update/UpdateRunJob.h"
#include "update/UpdateTexts.h"

#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kfm;
using namespace kfm::test;

namespace {

enum Change {
    AsPublished,
    ByteChanged,
    Longer,
    Shorter,
    OtherKey,
    Downgrade,
    SameVersion,
    ClimbingEntry,
    WrongMarker,
    NoPackageForUs,
    VersionEditedAfterSigning,
    NotReplaceable,
    CheckOnly,
    ServerFails,
    NoHost,
    BadDeployment,
    Cancelled,
    DiskFull,
};

const QString PackageName = QStringLiteral("KelvorFirmwareManager-1.1.0.0-linux-x86_64.tar.gz");

// A program folder of version 1.0 and a server that offers a good package of 1.1 for it.
struct Rig
{
    QTemporaryDir dir;
    QString install = dir.filePath("apps/KelvorFirmwareManager");
    Publisher publisher;
    std::shared_ptr<FakeUpdateTransport> transport = std::make_shared<FakeUpdateTransport>();

    bool make()
    {
        const QString built = dir.filePath(PackageName);
        if (!MakeInstall(install, Version("1.0")) || !WritePackage(built, ProgramFiles(Version("1.1"))))
            return false;
        transport->setFile(texts::UpdateDescriptionFile,
                           publisher.describe(Version("1.1"), {PackageOf("linux-x86_64", built)}));
        transport->setFile(PackageName, ReadAll(built));
        return QFile::remove(built);
    }
    UpdateRunResult run(const std::function<void(const QString&)>& status = {}) const
    {
        UpdateRunSettings settings;
        settings.server.host = "updates.example";
        settings.trustedKey = publisher.keys.publicKey;
        settings.running = Version("1.0");
        settings.platform = "linux-x86_64";
        settings.installFolder = install;
        settings.downloadFolder = dir.path();
        UpdateRunJob job(transport, settings);
        job.setStatus(status);
        job.run();
        return job.result();
    }
    QStringList apps() const
    {
        return QDir(dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

class TestUpdateRunJob : public QObject
{
    Q_OBJECT

private slots:
    void run_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("packageFetched");
        const auto row = [](const char* name, Change c, UpdateOutcome o, const char* message, bool fetched) {
            QTest::newRow(name) << int(c) << int(o) << QString::fromUtf8(message) << fetched;
        };
        using O = UpdateOutcome;
        row("newer, signed: installed", AsPublished, O::Installed, "Version 1.1.0.0 is installed", true);
        row("one byte changed", ByteChanged, O::Failed, "its SHA-256 differs from the one in the signed description",
            true);
        row("longer than signed", Longer, O::Failed, "it is longer than the", true);
        row("shorter than signed", Shorter, O::Failed, "bytes, the signed description names", true);
        row("signed by another key", OtherKey, O::Failed, "signed by another key", false);
        row("downgrade", Downgrade, O::NoNewerVersion, "is older than version 1.0.0.0 here; no downgrade", false);
        row("same version", SameVersion, O::NoNewerVersion, "Version 1.0.0.0 is the newest.", false);
        row("an entry climbs out", ClimbingEntry, O::Failed, "climbs out of its folder", true);
        row("package of another version", WrongMarker, O::Failed, "does not hold version 1.1.0.0", true);
        row("no package for this platform", NoPackageForUs, O::Failed, "has no package for linux-x86_64", false);
        row("version edited after signing", VersionEditedAfterSigning, O::Failed, "does not match its signature",
            false);
        row("installed by the system", NotReplaceable, O::Available, "Version 1.1.0.0 is available.", false);
        row("check only", CheckOnly, O::Available, "Version 1.1.0.0 is available.", false);
        row("server refuses", ServerFails, O::Failed,
            "could not be read: The server refused the account or the password (530 Login incorrect).", false);
        row("no host set", NoHost, O::Failed, "[Update] Host is missing", false);
        row("deployment file not understood", BadDeployment, O::Failed, "[Update] Port=x is not a port number", false);
        row("cancelled", Cancelled, O::Failed, "cancelled; nothing was installed", false);
        row("the disk fills up while unpacking", DiskFull, O::Failed, std::strerror(EFBIG), true);
    }
    void run()
    {
        QFETCH(int, change);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(bool, packageFetched);
#ifdef Q_OS_WIN
        if (change == DiskFull)
            QSKIP("a full disk is made with a POSIX file size limit (RLIMIT_FSIZE)");
#endif
        QTemporaryDir dir;
        const QString install = dir.filePath("apps/KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        if (change == NotReplaceable)
            QVERIFY(QFile::remove(install + "/" + UpdateInstall::MarkerFile));
        const auto installed = Tree(install);
        const QString downloads = dir.filePath("downloads");
        QVERIFY(QDir().mkpath(downloads));

        QList<PackageEntry> files = ProgramFiles(Version(change == WrongMarker ? "1.0.9" : "1.1"));
        if (change == ClimbingEntry)
            files.append(PackageEntry{"../../evil", "x"});
        if (change == DiskFull) // small as a download, past the limit below once unpacked
            files.append(PackageEntry{"lib/data.bin", QByteArray("kfm-data").repeated(256 * 1024)});
        const QString built = dir.filePath(PackageName);
        QVERIFY(WritePackage(built, files));
        const UpdatePackage package = PackageOf(change == NoPackageForUs ? "windows-x86_64" : "linux-x86_64", built);
        QByteArray served = ReadAll(built);
        if (change == ByteChanged)
            served[served.size() / 2] = char(served[served.size() / 2] ^ 0x20);
        if (change == Longer)
            served += '\0';
        if (change == Shorter)
            served.chop(1);

        const Publisher publisher;
        const Publisher stranger;
        const char* offered = change == Downgrade ? "0.9.5" : change == SameVersion ? "1.0" : "1.1";
        QByteArray description = (change == OtherKey ? stranger : publisher).describe(Version(offered), {package});
        if (change == VersionEditedAfterSigning)
            description.replace("version 1.1.0.0", "version 1.1.0.1");

        auto transport = std::make_shared<FakeUpdateTransport>();
        transport->setFile(texts::UpdateDescriptionFile, description);
        transport->setFile(PackageName, served);
        if (change == ServerFails)
            transport->setError("The server refused the account or the password (530 Login incorrect).");
        UpdateRunSettings settings;
        settings.server.host = "updates.example";
        if (change == NoHost)
            settings.server.host.clear();
        if (change == BadDeployment)
            settings.setupProblem = "[Update] Port=x is not a port number";
        settings.trustedKey = publisher.keys.publicKey;
        settings.running = Version("1.0");
        settings.platform = "linux-x86_64";
        settings.installFolder = install;
        settings.install = change != CheckOnly;
        settings.downloadFolder = downloads;
        UpdateRunJob job(transport, settings);
        QStringList status;
        job.setStatus([&status](const QString& line) { status << line; });
        if (change == Cancelled)
            job.cancel();
        if (change == DiskFull) {
#ifndef Q_OS_WIN
            const FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.set());
            job.run();
#endif
        } else {
            job.run();
        }

        QCOMPARE(int(job.result().outcome), outcome);
        QVERIFY2(job.result().message.contains(message), qPrintable(job.result().message));
        QCOMPARE(status.last(), job.result().message);
        QCOMPARE(transport->fetched().contains(PackageName), packageFetched);
        QCOMPARE(QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(dir.filePath("apps/KelvorFirmwareManager.update-1.1.0.0")));
        QVERIFY(!QFileInfo::exists(dir.filePath("evil")) && !QFileInfo::exists(dir.filePath("apps/evil")));
        if (outcome == int(UpdateOutcome::Installed)) {
            QCOMPARE(Tree(dir.filePath("apps/KelvorFirmwareManager.previous-1.0.0.0")), installed);
            QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version("1.1")));
            QCOMPARE(ReadAll(install + "/lib/libkfm.so.1"), files[3].data);
        } else {
            QCOMPARE(Tree(install), installed);
            QCOMPARE(QDir(dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{"KelvorFirmwareManager"});
        }
    }

    void oneUpdateOfAFolderAtATime_data()
    {
        QTest::addColumn<bool>("running"); // true: a run holds the lock; false: a run that died left it
        QTest::newRow("another update is running") << true;
        QTest::newRow("a lock left by an update that died") << false;
    }
    void oneUpdateOfAFolderAtATime()
    {
        QFETCH(bool, running);
        Rig rig;
        QVERIFY(rig.make());
        const QString lockPath = rig.install + ".update-lock";
        QLockFile held(lockPath);
        if (running) {
            QVERIFY(held.tryLock(0));
        } else {
            // As QLockFile writes it, naming a process that is gone on this machine: the machine's id
            // says which, as the host name cannot (Windows' lock files carry COMPUTERNAME).
            QFile left(lockPath);
            QVERIFY(left.open(QIODevice::WriteOnly));
            QVERIFY(left.write("2147483647\nkelvor-fwm\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
                               QSysInfo::machineUniqueId() + "\n") > 0);
            left.close(); // Windows removes no file that is open
        }
        const auto before = Tree(rig.install);

        if (running) {
            const UpdateRunResult second = rig.run();
            QCOMPARE(second.outcome, UpdateOutcome::Failed);
            QVERIFY2(second.message.contains("Another update of this program folder is running"),
                     qPrintable(second.message));
            QCOMPARE(Tree(rig.install), before);
            QCOMPARE(rig.apps(), (QStringList{"KelvorFirmwareManager", "KelvorFirmwareManager.update-lock"}));
            held.unlock();
        }
        // Once the lock is free, or found stale, the update goes ahead and leaves no lock behind.
        const UpdateRunResult next = rig.run();
        QCOMPARE(next.outcome, UpdateOutcome::Installed);
        QCOMPARE(rig.apps(), (QStringList{"KelvorFirmwareManager", "KelvorFirmwareManager.previous-1.0.0.0"}));
        QCOMPARE(ReadAll(rig.install + "/" + UpdateInstall::PreviousNote),
                 QByteArray("KelvorFirmwareManager.previous-1.0.0.0\n"));
    }

    void anUpdateInstalledMeanwhileIsNotInstalledAgain()
    {
        Rig rig;
        QVERIFY(rig.make());
        // Another run puts version 1.1 in place while this one downloads it.
        const UpdateRunResult result = rig.run([&rig](const QString& line) {
            if (line.startsWith("Downloading"))
                QVERIFY(MakeInstall(rig.install, Version("1.1")));
        });
        QCOMPARE(result.outcome, UpdateOutcome::NoNewerVersion);
        QVERIFY2(result.message.contains("Version 1.1.0.0 is the newest."), qPrintable(result.message));
        QCOMPARE(rig.apps(), QStringList{"KelvorFirmwareManager"});
        QCOMPARE(UpdateInstall::InstalledVersion(rig.install), std::optional<ProgramVersion>(Version("1.1")));
        QVERIFY(!QFileInfo::exists(rig.install + "/" + UpdateInstall::PreviousNote));
    }

    void anInstalledUpdateIsNotInstalledTwice()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.1"))); // put there by a run of this session
        const Publisher publisher;
        auto transport = std::make_shared<FakeUpdateTransport>();
        transport->setFile(texts::UpdateDescriptionFile,
                           publisher.describe(Version("1.1"), {{"linux-x86_64", PackageName, 1, QByteArray(32, 'x')}}));
        UpdateRunSettings settings;
        settings.server.host = "updates.example";
        settings.trustedKey = publisher.keys.publicKey;
        settings.running = Version("1.0");
        settings.platform = "linux-x86_64";
        settings.installFolder = install;
        UpdateRunJob job(transport, settings);
        job.run();
        QCOMPARE(job.result().outcome, UpdateOutcome::NoNewerVersion);
        QCOMPARE(transport->fetched(), QStringList{texts::UpdateDescriptionFile});
    }

    void thisPlatformIsNamedAsPackagesAre()
    {
        QVERIFY(UpdateDescription::ValidPlatform(UpdateRunJob::ThisPlatform()));
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(UpdateRunJob::ThisPlatform(), QString("linux-x86_64"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestUpdateRunJob)
#include "TestUpdateRunJob.moc"
