#include "peers/FtpPeer.h"
#include "shell/BuildInfo.h"
#include "shell/ProcessLock.h"
#include "update/UpdateFixtures.h"
#include "update/UpdateRunJob.h"
#include "update/UpdateTexts.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString Account = QStringLiteral("kfm-self-upd");
const QString Password = QStringLiteral("Self#Upd8-pw");

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The files of one version of the install, with the window program as it is built in its folder.
QList<PackageEntry> WindowProgram(const ProgramVersion& version)
{
    const QString own = UpdateInstall::VersionsFolder + "/" + version.toString() + "/";
    QList<PackageEntry> files = ProgramFiles(version);
    for (const QString& path : {QStringLiteral(KFM_PROGRAM_PATH), QStringLiteral(KFM_NET_MODULE_FILE)}) {
        if (path.isEmpty())
            continue;
        const QString name = own + QFileInfo(path).fileName();
        files.removeIf([&name](const PackageEntry& e) { return e.path == name; });
        files << PackageEntry{name, ReadAll(path), PackageEntry::File, {}, 0755};
    }
    return files;
}

} // namespace

// The window, started through the install's starter, installs a newer version into the install it
// runs from at its start-up check, touching nothing of its own folder (Windows refuses that while it
// runs); started again through the same starter, the new version runs.
class TestProgramSelfUpdate : public QObject
{
    Q_OBJECT

private slots:
    void theWindowUpdatesItsOwnInstallWhileItRuns()
    {
#ifdef Q_OS_WIN
        // The deployment file and the settings are found in the user's own folders and registry.
        if (qEnvironmentVariable("KFM_SCRATCH_REGISTRY") != "1")
            QSKIP("KFM_SCRATCH_REGISTRY=1 is not set; this test would change the user's settings");
#endif
        if (const QString why = FtpPeer::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const ProgramVersion running = Version(FileVersion);
        const ProgramVersion newer = Version("99.3");
        const QString exe = QFileInfo(KFM_PROGRAM_PATH).fileName();
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, running));
        for (const PackageEntry& file : WindowProgram(running)) {
            if (file.kind != PackageEntry::File)
                continue;
            QFile f(install + "/" + file.path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file.data) == file.data.size());
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        QFile::remove(install + "/" + exe); // the package's stand-in for the starter
        QVERIFY(QFile::copy(KFM_STARTER_PATH, install + "/" + exe));
        const QString own = UpdateInstall::VersionFolder(install, running);
        const QString next = UpdateInstall::VersionFolder(install, newer);
        const auto ownBefore = Tree(own);

        const Publisher publisher;
        const QString package =
            dir.filePath("KelvorFirmwareManager-99.3.0.0-" + UpdateRunJob::ThisPlatform() + ".tar.gz");
        QVERIFY(WritePackage(package, WindowProgram(newer)));
        const bool tls = FtpDataOverTlsWorks();
        FtpPeer peer({Account, Password, tls});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        QVERIFY(peer.put("systemfw/" + QFileInfo(package).fileName(), ReadAll(package)));
        QVERIFY(peer.put("systemfw/" + texts::UpdateDescriptionFile,
                         publisher.describe(newer, {PackageOf(UpdateRunJob::ThisPlatform(), package)})));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(UpdateInstall::RefuseRunningFolderChanges, "1");
#ifdef Q_OS_WIN
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
        // The user's own folders stay untouched: settings, deployment file and lock go to the test's.
        const QString config = dir.filePath("config");
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QVERIFY(QDir().mkpath(dir.filePath("runtime")));
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("QT_QPA_PLATFORM", "offscreen");
#endif
        const QString deployFile = config + "/Kelvor/KelvorFirmwareManager-deploy.ini";
        QVERIFY2(!QFile::exists(deployFile), "a deployment file is in the way");
        QVERIFY(QDir().mkpath(QFileInfo(deployFile).path()));
        const auto removeDeployFile = qScopeGuard([&] { QFile::remove(deployFile); });
        {
            QSettings deploy(deployFile, QSettings::IniFormat);
            deploy.setValue("Update/Host", "127.0.0.1");
            deploy.setValue("Update/Port", peer.port());
            deploy.setValue("Update/UserName", Account);
            deploy.setValue("Update/Password", Password);
            deploy.setValue("Update/CaFile", peer.caFile());
            if (!tls)
                deploy.setValue("Update/Encryption", "none");
            deploy.setValue("Update/PublicKey", UpdateSignature::PublicKeyText(publisher.keys.publicKey));
        }

        // A first start records its time and checks at the next day's: this one checks at once.
#ifdef Q_OS_WIN
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Kelvor", "KelvorFirmwareManager");
#else
        QSettings settings(config + "/Kelvor/KelvorFirmwareManager.conf", QSettings::IniFormat);
#endif
        settings.setValue("Always WebUpdate on Startup", 1);
        settings.sync();
        const auto start = [&](QProcess& program) {
            program.setProcessEnvironment(env);
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.start(install + "/" + exe, {});
            return program.waitForStarted(30000);
        };
        QProcess first;
        QVERIFY(start(first));
        const auto endFirst = qScopeGuard([&] {
            first.kill();
            first.waitForFinished(10000);
        });
        // The start-up check installs the newer version behind the about box.
        QVERIFY2(WaitFor([&] { return UpdateInstall::InstalledVersion(install) == newer; }, 90000),
                 "the window did not install version 99.3 within 90 s");
        QCOMPARE(first.state(), QProcess::Running);
#ifdef Q_OS_LINUX
        // The signature and the package were checked on the libraries the network module brought.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libsodium") && mapped.contains("libarchive"));
#endif
        QCOMPARE(ReadAll(next + "/" + exe), ReadAll(KFM_PROGRAM_PATH));
        auto ownAfter = Tree(own);
        QCOMPARE(ownAfter.take(UpdateInstall::RunningFile), QByteArray());
        QCOMPARE(ownAfter, ownBefore);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        // Windows releases a dead process's locks soon after, not at once: until then it still runs.
        ProcessLock probe(own + "/" + UpdateInstall::RunningFile);
        QVERIFY(WaitFor([&] { return probe.tryLock() == ProcessLock::State::Held; }, 10000));
        probe.unlock();

        // Started again through the same starter: the new version runs, and the old one goes.
        QProcess second;
        QVERIFY(start(second));
        const auto endSecond = qScopeGuard([&] {
            second.kill();
            second.waitForFinished(10000);
        });
        QVERIFY2(WaitFor([&] { return QFileInfo::exists(next + "/" + UpdateInstall::RunningFile); }, 60000),
                 "the second start did not run version 99.3");
        QVERIFY2(WaitFor([&] { return !QFileInfo::exists(own); }, 30000), "the old version's folder stayed");
    }
};

QTEST_GUILESS_MAIN(TestProgramSelfUpdate)
#include "TestProgramSelfUpdate.moc"
