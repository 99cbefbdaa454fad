/*
 * Drives kelvor-fwm's update commands end to end: update-keygen, sign-update and check-update. The
 * Desk helper plays the publisher, making a key pair, packages and a signed release folder. Tests
 * upload the release to a local FtpPeer, point a deployment file at it, and run check-update
 * against an install made by MakeInstall. The checks cover refused signing, a tampered package, a
 * disk that fills during install, and a program that replaces its own install while running from
 * it, comparing folder trees before and after.
 */
#include "CliRun.h"
#include "peers/FtpPeer.h"
#include "shell/BuildInfo.h"
#include "update/UpdateFixtures.h"
#include "update/UpdateRunJob.h"
#include "update/UpdateTexts.h"
#include "update/UpdateRunTexts.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

namespace {

// The same account is used on the FTP peer and in the deployment file; the server test also checks
// that neither value appears in the program's output.
const QString Account = QStringLiteral("kfm-cli-upd");
const QString Password = QStringLiteral("Cli#Upd8-pw");

// The platform name this build reports; packages and the signed description are keyed by it.
QString Platform()
{
    return UpdateRunJob::ThisPlatform();
}

// A publisher's desk: a key pair made by update-keygen and a release folder.
struct Desk
{
    // Declared first because the following members are initialised from dir.filePath, and members
    // are built in declaration order.
    QTemporaryDir dir;
    QString secret = dir.filePath("keys/update.key");
    QString publicKey = dir.filePath("keys/update.pub");
    QString release = dir.filePath("release");

    bool keygen()
    {
        // The key and release folders are made beforehand, and the pair is then written by the
        // program itself; this returns true only on exit code 0.
        QDir().mkpath(dir.filePath("keys"));
        QDir().mkpath(release);
        return RunFwm({"update-keygen", "--secret", secret, "--public", publicKey}).exitCode == 0;
    }
    QByteArray trustedKey() const
    {
        // Turns the .pub text into the key bytes that verify and PublicKeyOf are compared with.
        return *UpdateSignature::PublicKeyFromText(QString::fromLatin1(ReadAll(publicKey)));
    }
    QString package(const char* version, const QList<PackageEntry>& extra = {})
    {
        // For version "1.1" the name is KelvorFirmwareManager-1.1- followed by this build's
        // platform and .tar.gz; extra entries are added after the standard program files of that
        // version.
        const QString path = dir.filePath(
            QStringLiteral("KelvorFirmwareManager-%1-%2.tar.gz").arg(QString::fromLatin1(version), Platform()));
        WritePackage(path, ProgramFiles(Version(version)) + extra);
        return path;
    }
    // A deployment file that points the update client at `peer` and trusts this desk's key.
    QString deployment(const FtpPeer& peer) const
    {
        const QString config = dir.filePath("deploy.ini");
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("Update/Host", "127.0.0.1");
        ini.setValue("Update/Port", peer.port());
        ini.setValue("Update/UserName", Account);
        ini.setValue("Update/Password", Password);
        ini.setValue("Update/CaFile", peer.caFile());
        // When the peer gives no CA file, the client is told to use no encryption.
        if (peer.caFile().isEmpty())
            ini.setValue("Update/Encryption", "none");
        // The public key text is trimmed of surrounding whitespace before it becomes the INI
        // value.
        ini.setValue("Update/PublicKey", QString::fromLatin1(ReadAll(publicKey)).trimmed());
        return config;
    }
    CliRun sign(const char* version, const QStringList& packages)
    {
        // Each package goes as its own --package PLATFORM=FILE argument, and the signed output
        // lands in the release folder.
        QStringList args{"sign-update", "--secret", secret, "--version", version, "--out", release};
        for (const QString& p : packages)
            args << "--package" << p;
        return RunFwm(args);
    }
};

} // namespace

class TestKelvorFwmUpdate : public QObject
{
    Q_OBJECT

private slots:
    void keygenMakesAPairAndNeverOverwrites()
    {
        Desk desk;
        QVERIFY(desk.keygen());
        struct stat secretStat
        {
        };
        // stat on the encoded name reads the mode the secret file was created with.
        QCOMPARE(::stat(QFile::encodeName(desk.secret).constData(), &secretStat), 0);
#ifndef Q_OS_WIN // Windows keeps the user's folders to the user; a file has no mode bits of its own
        // Only the owner may read and write the secret key.
        QCOMPARE(secretStat.st_mode & 0777, mode_t(0600));
#endif
        const auto secret = UpdateSignature::SecretKeyFromText(ReadAll(desk.secret));
        QVERIFY(secret.has_value());
        // The secret file must hold the same key pair as the .pub file.
        QCOMPARE(UpdateSignature::PublicKeyOf(*secret), desk.trustedKey());

        const QByteArray before = ReadAll(desk.secret);
        // A second run with the same secret path must exit with 1, leave the secret's bytes as
        // they were, and not write the new public file either.
        const CliRun again =
            RunFwm({"update-keygen", "--secret", desk.secret, "--public", desk.dir.filePath("other.pub")});
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains("exists; a key is never overwritten"));
        QCOMPARE(ReadAll(desk.secret), before);
        QVERIFY(!QFileInfo::exists(desk.dir.filePath("other.pub")));
        // Without --public the arguments are refused as a usage error with exit code 2.
        QCOMPARE(RunFwm({"update-keygen", "--secret", desk.dir.filePath("s")}).exitCode, 2);
    }

    void signUpdateWritesAVerifiableDescriptionBesideThePackages()
    {
        Desk desk;
        QVERIFY(desk.keygen());
        const QString own = desk.package("1.1");
        // A package of the other system beside this one's.
        const QString otherPlatform = Platform().startsWith("windows") ? "linux-x86_64" : "windows-x86_64";
        const QString other = desk.dir.filePath("KelvorFirmwareManager-1.1.0.0-" + otherPlatform +
                                                (otherPlatform.startsWith("windows") ? ".zip" : ".tar.gz"));
        QVERIFY(WritePackage(other, ProgramFiles(Version("1.1"))));
        const CliRun run = desk.sign("1.1", {Platform() + "=" + own, otherPlatform + "=" + other});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString inf = QDir(desk.release).filePath("KelvorFirmWareManager.INF");
        // stdout starts with the native path of the written description file.
        QVERIFY(run.out.startsWith(QDir::toNativeSeparators(inf).toUtf8() + '\n'));
        const UpdateDescription::Parsed parsed = UpdateDescription::Parse(ReadAll(inf));
        QCOMPARE(parsed.error, QString());
        // Verifying with the public key and the linked package tools must give an empty error
        // text.
        QCOMPARE(ErrorText(parsed.description.verify(desk.trustedKey(), *LinkedUpdatePackageTools())), QString());
        QCOMPARE(parsed.description.version, Version("1.1"));
        // Each platform's entry must equal PackageOf the file given for it, and both packages are
        // copied unchanged into the release folder.
        QCOMPARE(*parsed.description.package(Platform()), PackageOf(Platform(), own));
        QCOMPARE(*parsed.description.package(otherPlatform), PackageOf(otherPlatform, other));
        QCOMPARE(ReadAll(QDir(desk.release).filePath(QFileInfo(own).fileName())), ReadAll(own));
        QCOMPARE(ReadAll(QDir(desk.release).filePath(QFileInfo(other).fileName())), ReadAll(other));
        // The second line of the secret key file must not appear in the description.
        QVERIFY(!ReadAll(inf).contains(ReadAll(desk.secret).split('\n').value(1)));
    }

    void signUpdateRefusesWhatItCannotVouchFor_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("package"); // 0 good, 1 another version inside, 2 climbing entry, 3 not an archive
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("package of another version")
            << "1.2" << 1 << Platform() << "holds no KelvorFirmwareManager.install naming version 1.2.0.0" << 1;
        QTest::newRow("package with a ../ entry") << "1.1" << 2 << Platform() << "climbs out" << 1;
        QTest::newRow("not an archive") << "1.1" << 3 << Platform() << "cannot be opened as an archive" << 1;
        QTest::newRow("bad platform") << "1.1" << 0 << "Linux 64"
                                      << "is not PLATFORM=FILE" << 1;
        QTest::newRow("bad version") << "1.x" << 0 << Platform() << "is not a version" << 1;
    }
    void signUpdateRefusesWhatItCannotVouchFor()
    {
        QFETCH(QString, version);
        QFETCH(int, package);
        QFETCH(QString, platform);
        QFETCH(QString, error);
        QFETCH(int, exitCode);
        Desk desk;
        QVERIFY(desk.keygen());
        // Code 2 adds an entry named "../x". Code 1 comes about because the package is built as
        // 1.1 while the row signs it as 1.2.
        QString path = desk.package("1.1", package == 2 ? QList<PackageEntry>{{"../x", "x"}} : QList<PackageEntry>{});
        if (package == 3) {
            // Code 3 overwrites the built package with plain text, so it cannot be opened as an
            // archive.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a tar.gz") > 0);
        }
        const CliRun run = desk.sign(version.toLatin1().constData(), {platform + "=" + path});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
        // Every refusal leaves the release folder empty, with no description and no copied
        // package.
        QCOMPARE(QDir(desk.release).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void checkUpdateAgainstTheServer_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("install");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("installed");
        const QString running = QString::fromLatin1(FileVersion);
        // Publishing the running FileVersion means the server offers nothing newer.
        QTest::newRow("no newer version")
            << running << true << false << 0 << "Status: " + texts::run::Newest(running) << false;
        QTest::newRow("newer, check only")
            << "99.1" << false << false << 0 << "Status: " + texts::run::Available("99.1.0.0") << false;
        QTest::newRow("newer, installed")
            << "99.1" << true << false << 0 << "Status: " + texts::run::Installed("99.1.0.0") << true;
        // The tampering happens after signing, so the downloaded package no longer matches its
        // recorded hash, and check-update exits with 1 and says ShaDiffers.
        QTest::newRow("package changed on the server") << "99.1" << true << true << 1 << texts::run::ShaDiffers << false;
    }
    void checkUpdateAgainstTheServer()
    {
        QFETCH(QString, published);
        QFETCH(bool, install);
        QFETCH(bool, tamper);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QFETCH(bool, installed);
        Desk desk;
        QVERIFY(desk.keygen());
        const QString package = desk.package(published.toLatin1().constData());
        QVERIFY(desk.sign(published.toLatin1().constData(), {Platform() + "=" + package}).exitCode == 0);
        FtpPeer peer({Account, Password, FtpDataOverTlsWorks()});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        for (const QString& name : QDir(desk.release).entryList(QDir::Files)) {
            QByteArray bytes = ReadAll(QDir(desk.release).filePath(name));
            if (tamper && name.endsWith(".tar.gz"))
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 4);
            // The release is served under systemfw/ on the peer.
            QVERIFY(peer.put("systemfw/" + name, bytes));
        }
        const QString config = desk.deployment(peer);
        const QString folder = desk.dir.filePath("apps/KelvorFirmwareManager");
        QVERIFY(MakeInstall(folder, Version(FileVersion)));
        const QString running = UpdateInstall::VersionFolder(folder, Version(FileVersion));
        // A snapshot of the running version's folder, which every row must leave unchanged.
        const auto before = Tree(running);
        const QByteArray marker = ReadAll(folder + "/" + UpdateInstall::MarkerFile);

        QStringList args{"check-update", "--config", config, "--folder", folder};
        if (install)
            args << "--install";
        const CliRun run = RunFwm(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(says.toUtf8()), (run.out + run.err).constData());
        // The first status line reports reading the update description file, before any outcome.
        QVERIFY(run.out.startsWith(("Status: " + texts::run::Reading(texts::UpdateDescriptionFile) + "\n").toUtf8()));
        QCOMPARE(Tree(running), before);
        // Nothing besides the install folder may appear in apps, so no sibling folder may be left
        // behind by an install.
        QCOMPARE(QDir(desk.dir.filePath("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"KelvorFirmwareManager"});
        // An install makes 99.1 the installed version, with the new program in versions/99.1.0.0.
        // Otherwise the marker file is unchanged and versions holds only the running version,
        // hidden entries included.
        if (installed) {
            QCOMPARE(UpdateInstall::InstalledVersion(folder), std::optional<ProgramVersion>(Version("99.1")));
            QCOMPARE(ReadAll(folder + "/versions/99.1.0.0/kelvor-firmware-manager"), ProgramBytes(Version("99.1")));
        } else {
            QCOMPARE(ReadAll(folder + "/" + UpdateInstall::MarkerFile), marker);
            QCOMPARE(QDir(folder + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QString::fromLatin1(FileVersion)});
        }
        // The FTP account and password must not be printed on stdout or stderr.
        for (const QString& secret : {Account, Password})
            QVERIFY(!run.out.contains(secret.toUtf8()) && !run.err.contains(secret.toUtf8()));
    }

    void aFullDiskInstallsNothing()
    {
#ifdef Q_OS_WIN
        QSKIP("the small disk is a tmpfs mounted in a Linux mount namespace");
#else
        // unshare -rm gives a private user and mount namespace; when even "true" cannot run inside
        // one, the tmpfs cannot be mounted.
        if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
            QSKIP("unshare -rm fails here: no private mount for a small disk can be made without root");
        Desk desk;
        QVERIFY(desk.keygen());
        // Twenty files of 1 MiB on a disk of 8 MiB: the disk fills up half way through the package.
        QList<PackageEntry> files;
        // Each entry is the 16-byte text repeated 65536 times, which is 1 MiB, named 00.bin to
        // 19.bin by the two-digit, zero-padded number.
        for (int n = 0; n < 20; ++n)
            files << PackageEntry{QString("data/%1.bin").arg(n, 2, 10, QChar('0')),
                                  QByteArray("0123456789abcdef").repeated(65536)};
        const QString package = desk.package("99.1", files);
        QVERIFY(desk.sign("99.1", {Platform() + "=" + package}).exitCode == 0);
        FtpPeer peer({Account, Password});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        for (const QString& name : QDir(desk.release).entryList(QDir::Files))
            QVERIFY(peer.put("systemfw/" + name, ReadAll(QDir(desk.release).filePath(name))));
        const QString config = desk.deployment(peer);
        const QString original = desk.dir.filePath("original/KelvorFirmwareManager");
        QVERIFY(MakeInstall(original, Version(FileVersion)));
        const auto before = Tree(original);
        const QString disk = desk.dir.filePath("disk");
        const QString after = desk.dir.filePath("after");
        QVERIFY(QDir().mkpath(disk) && QDir().mkpath(after));

        // The disk lives as long as the namespace: the program folder is copied onto it, the update
        // runs there, and what the parent folder holds then is copied out for the checks below.
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=8m kfm-small-disk \"$1\" || exit 90\n"
                           "mkdir \"$1/apps\" && cp -a \"$2\" \"$1/apps/\" || exit 91\n"
                           "\"$3\" check-update --config \"$4\" --folder \"$1/apps/KelvorFirmwareManager\" --install\n"
                           "status=$?\n"
                           "cp -a \"$1/apps\" \"$5/\" || exit 92\n"
                           "exit $status\n");
        // After "sh -c script", the next "sh" becomes $0, so disk, original, program, config and
        // after are $1 to $5.
        const CliRun run =
            RunProgram("unshare", {"-rm", "sh", "-c", script, "sh", disk, original, KFM_FWM_PATH, config, after}, {},
                       QProcessEnvironment::systemEnvironment());
        // No crash and a status below 90 show that the script got as far as running the update.
        QVERIFY2(!run.crashed && run.exitCode < 90, (run.out + run.err).constData());
        QCOMPARE(run.exitCode, 1);
        // The output must carry the system's text for ENOSPC and must not report an install.
        QVERIFY2((run.out + run.err).contains(std::strerror(ENOSPC)), (run.out + run.err).constData());
        QVERIFY(!run.out.contains("is installed"));
        QCOMPARE(QDir(after + "/apps").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"KelvorFirmwareManager"});
        auto afterTree = Tree(after + "/apps/KelvorFirmwareManager");
        // The update lock file may remain; apart from it, the copied-out install must equal the
        // original.
        afterTree.remove("KelvorFirmwareManager.update-lock");
        QCOMPARE(afterTree, before);
#endif
    }

    // The program replaces its own install while it runs from it, and touches nothing of its own
    // folder (as Windows would refuse); the next start through the same starter runs the new version.
    void theRunningProgramUpdatesItsOwnInstall()
    {
        Desk desk;
        QVERIFY(desk.keygen());
        const ProgramVersion running = Version(FileVersion);
        const QString exe = QFileInfo(KFM_FWM_PATH).fileName(); // "kelvor-fwm" or "kelvor-fwm.exe"
        const QString install = desk.dir.filePath("apps/KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, running));
        const QString own = UpdateInstall::VersionFolder(install, running);
        // The starter sits at the top of the install, and the program sits in the running
        // version's folder, where the starter is expected to find it.
        QVERIFY(QFile::copy(KFM_FWM_STARTER_PATH, install + "/" + exe));
        QVERIFY(QFile::copy(KFM_FWM_PATH, own + "/" + exe));
        const auto ownBefore = Tree(own);

        const QString newer = "99.2";
        const QString inside = "versions/" + Version("99.2").toString() + "/" + exe;
        QFile program(KFM_FWM_PATH);
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QString package = desk.package("99.2", {{inside, program.readAll(), PackageEntry::File, {}, 0755}});
        QVERIFY(desk.sign("99.2", {Platform() + "=" + package}).exitCode == 0);
        FtpPeer peer({Account, Password, FtpDataOverTlsWorks()});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        for (const QString& name : QDir(desk.release).entryList(QDir::Files))
            QVERIFY(peer.put("systemfw/" + name, ReadAll(QDir(desk.release).filePath(name))));
        const QString config = desk.deployment(peer);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for both runs, the update and the next start.
        env.insert(UpdateInstall::RefuseRunningFolderChanges, "1");
        const CliRun update =
            RunProgram(install + "/" + exe, {"check-update", "--config", config, "--install"}, {}, env);
        QVERIFY2(update.exitCode == 0, (update.out + update.err).constData());
        QVERIFY2(update.out.contains("Status: Version 99.2.0.0 is installed"), update.out.constData());
        QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version(newer.toLatin1())));
        auto ownAfter = Tree(own);
        // The only change allowed in the old folder is the single RunningFile entry the running
        // program left there.
        QVERIFY(ownAfter.remove(UpdateInstall::RunningFile) == 1); // it ran from there
        QCOMPARE(ownAfter, ownBefore);

        const QString newFolder = UpdateInstall::VersionFolder(install, Version("99.2"));
        // Before the next start the new folder has no RunningFile; after a start through the same
        // starter it has one, showing that the new version ran.
        QVERIFY(!QFileInfo::exists(newFolder + "/" + UpdateInstall::RunningFile));
        const CliRun next = RunProgram(install + "/" + exe, {"--version"}, {}, env);
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(QFileInfo::exists(newFolder + "/" + UpdateInstall::RunningFile), next.out.constData());
    }

    void checkUpdateWithoutServerSaysWhatIsMissing()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath("deploy.ini");
        // The deployment file holds only a [Mail] key, so the [Update] section is absent
        // altogether.
        QSettings(config, QSettings::IniFormat).setValue("Mail/Host", "mail.example");
        const CliRun run = RunFwm({"check-update", "--config", config, "--folder", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("[Update] Host is missing in the deployment file"), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmUpdate)
#include "TestKelvorFwmUpdate.moc"
