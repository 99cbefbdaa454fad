/*
 * Runs UpdateRunJob end to end against a fake transport that serves a signed update description
 * and a package. Each case builds a program folder at 1.0, changes one thing about the offered
 * update, runs the job and checks several things: the outcome, the message, the last status line,
 * whether the package was downloaded, and that a failed run leaves the folder exactly as it was.
 * Other cases check the per-folder process lock, a version installed by another run mid-way, a
 * download altered on disk after it arrived, and the platform name. Status callbacks let a test
 * act at a chosen point inside a run.
 */
#include "UpdateFixtures.h"
#include "fakes/FakeUpdateTransport.h"
#include "shell/ProcessLock.h"
#include "update/UpdateRunJob.h"
#include "update/UpdateRunTexts.h"
#include "update/UpdateTexts.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kfm;
using namespace kfm::test;

namespace {

// Each value names the single deviation from a good, newer, correctly signed update that one row
// of run_data tests.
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

// The description names the package by this file name, and PackageOf takes the name from the built
// file's path. The served file must therefore use exactly this name.
const QString PackageName = QStringLiteral("KelvorFirmwareManager-1.1.0.0-linux-x86_64.tar.gz");

// A program folder of version 1.0 and a server that offers a good package of 1.1 for it.
struct Rig
{
    // Holds both the program folder and the built package, and is deleted with the Rig.
    QTemporaryDir dir;
    QString install = dir.filePath("apps/KelvorFirmwareManager");
    Publisher publisher;
    std::shared_ptr<FakeUpdateTransport> transport = std::make_shared<FakeUpdateTransport>();

    // Builds a 1.0 install and a 1.1 package, then publishes a signed description listing the
    // package's size and SHA-256. It serves the package bytes and deletes the built file, so the
    // download is the only copy. Returns false if any step fails.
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
    // Leaves settings.install at its default. The Installed outcomes expected from Rig runs rely
    // on that default installing.
    UpdateRunResult run(const std::function<void(const QString&)>& status = {}) const
    {
        UpdateRunSettings settings;
        settings.server.host = "updates.example";
        settings.trustedKey = publisher.keys.publicKey;
        settings.running = Version("1.0");
        settings.platform = "linux-x86_64";
        settings.installFolder = install;
        UpdateRunJob job(transport, LinkedUpdatePackageTools(), settings);
        job.setStatus(status);
        job.run();
        return job.result();
    }
    QStringList apps() const
    {
        // Hidden entries are listed too, so a staging folder left beside the install would show.
        return QDir(dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// The install as the user sees it: the update's lock file (made at its first run) aside.
QMap<QString, QByteArray> InstallTree(const QString& install)
{
    QMap<QString, QByteArray> tree = Tree(install);
    // The lock file appears after a run, so it is ignored when a folder is compared before and
    // after.
    tree.remove(QFileInfo(UpdateInstall::LockFile(install)).fileName());
    return tree;
}

QStringList VersionsIn(const QString& install)
{
    return QDir(install + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestUpdateRunJob : public QObject
{
    Q_OBJECT

private slots:
    // The message column is a substring of the result message. The packageFetched column tells
    // whether the package was downloaded. Rows refused from the description alone (another key, a
    // downgrade, no package for the platform, an edited version) must not fetch it.
    void run_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("packageFetched");
        const auto row = [](const char* name, Change c, UpdateOutcome o, const QString& message, bool fetched) {
            QTest::newRow(name) << int(c) << int(o) << message << fetched;
        };
        using O = UpdateOutcome;
        namespace T = texts::run;
        row("newer, signed: installed", AsPublished, O::Installed, T::Installed("1.1.0.0"), true);
        row("one byte changed", ByteChanged, O::Failed, T::ShaDiffers, true);
        row("longer than signed", Longer, O::Failed, "it is longer than the", true);
        row("shorter than signed", Shorter, O::Failed, "bytes, the signed description names", true);
        // The signature is checked before any package is fetched.
        row("signed by another key", OtherKey, O::Failed, "signed by another key", false);
        row("downgrade", Downgrade, O::NoNewerVersion, "is older than version 1.0.0.0 here; no downgrade", false);
        row("same version", SameVersion, O::NoNewerVersion, T::Newest("1.0.0.0"), false);
        row("an entry climbs out", ClimbingEntry, O::Failed, "climbs out of its folder", true);
        row("package of another version", WrongMarker, O::Failed, "does not hold version 1.1.0.0", true);
        row("no package for this platform", NoPackageForUs, O::Failed, T::NoPackageFor("1.1.0.0", "linux-x86_64"), false);
        row("version edited after signing", VersionEditedAfterSigning, O::Failed, "does not match its signature",
            false);
        // Without the marker file the folder cannot be replaced, so the update is only reported as
        // available.
        row("installed by the system", NotReplaceable, O::Available, T::Available("1.1.0.0"), false);
        row("check only", CheckOnly, O::Available, T::Available("1.1.0.0"), false);
        row("server refuses", ServerFails, O::Failed,
            "could not be read: The server refused the account or the password (530 Login incorrect).", false);
        row("no host set", NoHost, O::Failed, T::NoServer, false);
        row("deployment file not understood", BadDeployment, O::Failed, "[Update] Port=x is not a port number", false);
        row("cancelled", Cancelled, O::Failed, T::Cancelled, false);
        // Writing past a POSIX file size limit fails with EFBIG, and that error text must reach
        // the message.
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
        // Removing the marker makes the install one the job must not replace.
        if (change == NotReplaceable)
            QVERIFY(QFile::remove(install + "/" + UpdateInstall::MarkerFile));
        const auto installed = InstallTree(install);
        // The running version's folder must stay byte for byte the same in every case.
        const auto runningVersion = Tree(install + "/versions/1.0.0.0");

        // With WrongMarker, the package carries the files of 1.0.9 while the description offers
        // 1.1.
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
        // The text changes after signing, so the signature no longer matches.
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
        // A deployment problem must fail the run before anything is read from the server.
        if (change == BadDeployment)
            settings.setupProblem = "[Update] Port=x is not a port number";
        settings.trustedKey = publisher.keys.publicKey;
        settings.running = Version("1.0");
        settings.platform = "linux-x86_64";
        settings.installFolder = install;
        settings.install = change != CheckOnly;
        UpdateRunJob job(transport, LinkedUpdatePackageTools(), settings);
        QStringList status;
        job.setStatus([&status](const QString& line) { status << line; });
        // Cancelling before run() must still end in a Failed result with the cancel message.
        if (change == Cancelled)
            job.cancel();
        if (change == DiskFull) {
#ifndef Q_OS_WIN
            // 1024 * 1024 bytes lets the small download be written but stops the unpacking of the
            // 2 MiB file. The limit's scope covers only this run.
            const FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.set());
            job.run();
#endif
        } else {
            job.run();
        }

        QCOMPARE(int(job.result().outcome), outcome);
        QVERIFY2(job.result().message.contains(message), qPrintable(job.result().message));
        // The result message is also the last status line the job reports.
        QCOMPARE(status.last(), job.result().message);
        QCOMPARE(transport->fetched().contains(PackageName), packageFetched);
        // Only the program folder may remain in apps, with no staging or backup folders beside it.
        QCOMPARE(QDir(dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"KelvorFirmwareManager"});
        QVERIFY(!QFileInfo::exists(dir.filePath("evil")) && !QFileInfo::exists(dir.filePath("apps/evil")));
        QCOMPARE(Tree(install + "/versions/1.0.0.0"), runningVersion);
        if (outcome == int(UpdateOutcome::Installed)) {
            // An install keeps the old version's folder next to the new one.
            QCOMPARE(VersionsIn(install), (QStringList{"1.0.0.0", "1.1.0.0"}));
            QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version("1.1")));
            QCOMPARE(ReadAll(install + "/versions/1.1.0.0/lib/libkfm.so.1"), LibraryBytes(Version("1.1")));
        } else {
            // Any outcome other than Installed, including Available and NoNewerVersion, leaves the
            // install unchanged.
            QCOMPARE(InstallTree(install), installed);
        }
    }

    void oneUpdateOfAFolderAtATime_data()
    {
        // A holder of -1 means this test process holds the lock while the run starts. With 0, a
        // leftover lock file is written with the bytes given.
        QTest::addColumn<int>("holder"); // -1: a live run holds the lock; else what a run that died left
        QTest::addColumn<QByteArray>("leftover");
        QTest::newRow("another update is running") << -1 << QByteArray();
        // An empty file must not block a later run.
        QTest::newRow("left empty (a kill, a power cut)") << 0 << QByteArray();
        QTest::newRow("garbage") << 0 << QByteArray("\x7f\xff garbage \x1b[2J\n", 16);
        QTest::newRow("another host, a dead process (a share)")
            << 0 << QByteArray("process 4711 on host far-away since 2026-11-14 10:00:00\n");
        QTest::newRow("this host, a dead process") << 0 << QByteArray("2147483647\nkelvor-fwm\nthis-host\n");
    }
    void oneUpdateOfAFolderAtATime()
    {
        QFETCH(int, holder);
        QFETCH(QByteArray, leftover);
        Rig rig;
        QVERIFY(rig.make());
        const QString lockPath = UpdateInstall::LockFile(rig.install);
        // A lock held by this test process stands for a live run.
        ProcessLock held(lockPath);
        if (holder < 0) {
            QCOMPARE(held.tryLock(), ProcessLock::State::Held);
        } else {
            QFile left(lockPath);
            QVERIFY(left.open(QIODevice::WriteOnly));
            QCOMPARE(left.write(leftover), leftover.size());
            QVERIFY(left.flush());
            // Backdating the file by a month makes the run meet an old leftover, like the one a
            // run that died long ago would leave.
            QVERIFY(left.setFileTime(QDateTime::currentDateTime().addMonths(-1), QFileDevice::FileModificationTime));
            left.close();
        }
        const auto before = InstallTree(rig.install);

        if (holder < 0) {
            const UpdateRunResult second = rig.run();
            QCOMPARE(second.outcome, UpdateOutcome::Failed);
            QVERIFY2(second.message.startsWith("Another update of this program folder is running (process "),
                     qPrintable(second.message));
            QVERIFY2(second.message.endsWith("; this one installed nothing."), qPrintable(second.message));
            QCOMPARE(InstallTree(rig.install), before);
            // Only the description was read, so the lock is taken before the package is
            // downloaded.
            QCOMPARE(rig.transport->fetched(), QStringList{texts::UpdateDescriptionFile});
            // Freeing the lock lets the run below go ahead in this row too.
            held.unlock();
        }
        // Once the lock is free, whatever a dead run left in its file, the update goes ahead.
        const UpdateRunResult next = rig.run();
        QCOMPARE(next.outcome, UpdateOutcome::Installed);
        QCOMPARE(VersionsIn(rig.install), (QStringList{"1.0.0.0", "1.1.0.0"}));
        ProcessLock after(lockPath);
        // After a run ends the lock is free again, so a fresh ProcessLock can take it.
        QCOMPARE(after.tryLock(), ProcessLock::State::Held);
    }

    void anUpdateInstalledMeanwhileIsNotInstalledAgain()
    {
        Rig rig;
        QVERIFY(rig.make());
        // Another run puts version 1.1 in place after this one read the description.
        const UpdateRunResult result = rig.run([&rig](const QString& line) {
            // Version 1.1 is written over the install when the job reports the signed description,
            // just before it would download. The job must notice the newer install and fetch
            // nothing more.
            if (line.startsWith("The update description is signed"))
                QVERIFY(MakeInstall(rig.install, Version("1.1")));
        });
        QCOMPARE(result.outcome, UpdateOutcome::NoNewerVersion);
        QVERIFY2(result.message.contains(texts::run::Newest("1.1.0.0")), qPrintable(result.message));
        QCOMPARE(rig.apps(), QStringList{"KelvorFirmwareManager"});
        QCOMPARE(UpdateInstall::InstalledVersion(rig.install), std::optional<ProgramVersion>(Version("1.1")));
        QCOMPARE(rig.transport->fetched(), QStringList{texts::UpdateDescriptionFile});
    }

    // The hash is of the file as the disk holds it: a download changed after it came is refused.
    void whatIsUnpackedIsWhatWasHashed()
    {
        Rig rig;
        QVERIFY(rig.make());
        const QString download = UpdateInstall::DownloadFile(rig.install, Version("1.1"));
        bool changed = false;
        const UpdateRunResult result = rig.run([&](const QString& line) {
            // A status line starting with the FTP reply 226 means the transfer has finished. One
            // byte of the file on disk is then flipped before the job checks it.
            if (line.startsWith("226") && QFileInfo::exists(download)) {
                QFile file(download);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.seek(file.size() / 2));
                const char byte = file.peek(1).at(0);
                QCOMPARE(file.write(QByteArray(1, char(byte ^ 0x20))), 1);
                changed = true;
            }
        });
        QVERIFY(changed);
        QCOMPARE(result.outcome, UpdateOutcome::Failed);
        // The job hashes the downloaded file as it lies on disk, not the bytes it received, so the
        // flip is caught.
        QVERIFY2(result.message.contains(texts::run::ShaDiffers),
                 qPrintable(result.message));
        QCOMPARE(UpdateInstall::InstalledVersion(rig.install), std::optional<ProgramVersion>(Version("1.0")));
        QCOMPARE(VersionsIn(rig.install), QStringList{"1.0.0.0"});
    }

    void anInstalledUpdateIsNotInstalledTwice()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        // The folder already holds 1.1 while the running program is still 1.0.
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
        UpdateRunJob job(transport, LinkedUpdatePackageTools(), settings);
        job.run();
        // The job compares the offered version with what the folder holds, not only with the
        // running version.
        QCOMPARE(job.result().outcome, UpdateOutcome::NoNewerVersion);
        QCOMPARE(transport->fetched(), QStringList{texts::UpdateDescriptionFile});
    }

    void thisPlatformIsNamedAsPackagesAre()
    {
        // The running platform's name must be one the description format accepts. On Linux x86-64
        // it must be exactly the name packages carry.
        QVERIFY(UpdateDescription::ValidPlatform(UpdateRunJob::ThisPlatform()));
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(UpdateRunJob::ThisPlatform(), QString("linux-x86_64"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestUpdateRunJob)
#include "TestUpdateRunJob.moc"
