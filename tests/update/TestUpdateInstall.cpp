/*
 * Tests how UpdateInstall lays out and changes an install folder on disk. An install holds a
 * marker file and a versions folder with one folder per version. The tests check which folders may
 * be replaced, how the install is found from a program folder, and the switch from a staging
 * folder to a new version while the running version is left alone. They also check the tidying at
 * start of what a died run left behind, and the wording of failed switches. MakeInstall builds the
 * layouts, Tree snapshots folder contents, and ProcessLock objects stand for a running program or
 * a running update.
 */
#include "FolderPermissions.h"
#include "UpdateFixtures.h"
#include "shell/ProcessLock.h"

#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

QString VersionDir(const QString& install, const char* version)
{
    return UpdateInstall::VersionFolder(install, Version(version));
}

QStringList Versions(const QString& install)
{
    // Hidden entries are listed so that leftovers whose names begin with a dot, such as .staging-,
    // .remove- and .download-, show up in the comparisons.
    return QDir(install + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT

private slots:
    void whichFoldersMayBeReplaced_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("problem"); // empty: replaceable
        QTest::newRow("per-user install") << 0 << "";
        // Setups 1 to 6 each break one part of a good per-user install: 1 removes the marker, 2
        // writes a marker it cannot read, 3 and 4 drop write permission on the install or on
        // versions, 5 points at a folder that does not exist, and 6 removes versions.
        QTest::newRow("no marker (a build tree, a system folder)") << 1 << "holds no KelvorFirmwareManager.install";
        QTest::newRow("marker not understood") << 2 << "holds no KelvorFirmwareManager.install";
        QTest::newRow("folder not writable") << 3 << "is not writable";
        QTest::newRow("versions folder not writable") << 4 << "versions is not writable";
        QTest::newRow("no folder") << 5 << "holds no";
        QTest::newRow("the older single-folder layout") << 6 << "holds no folder versions";
    }
    void whichFoldersMayBeReplaced()
    {
        QFETCH(int, setup);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString install = dir.filePath("apps/KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        if (setup == 1)
            QVERIFY(QFile::remove(install + "/" + UpdateInstall::MarkerFile));
        if (setup == 2) {
            QFile marker(install + "/" + UpdateInstall::MarkerFile);
            QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write("installed by hand\n") > 0);
        }
        if (setup == 3)
            QVERIFY(QFile::setPermissions(install, QFile::ReadOwner | QFile::ExeOwner));
        if (setup == 4)
            QVERIFY(QFile::setPermissions(install + "/versions", QFile::ReadOwner | QFile::ExeOwner));
        if (setup == 6)
            QVERIFY(QDir(install + "/versions").removeRecursively());
        const QString path = setup == 5 ? dir.filePath("missing") : install;
        // Whether permission bits are honoured is read before the check, because a process that
        // ignores them would find setups 3 and 4 replaceable.
        const bool permissionsHold = FolderPermissionsHold();
        const QString found = ErrorText(UpdateInstall::Replaceable(path));
        // Write permission is given back before any skip or failure, so that QTemporaryDir can
        // delete the tree.
        QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(install + "/versions", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!permissionsHold && (setup == 3 || setup == 4))
            QSKIP("this process may write where the permission bits say no (root, or Windows)");
        // An empty problem demands no error at all; otherwise the error must contain the fragment.
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    }

    void theInstallOfAProgramFolder_data()
    {
        QTest::addColumn<QString>("program"); // relative to the temporary folder
        QTest::addColumn<QString>("install");
        // A program inside versions/<version> of an install maps to the install folder; the
        // trailing slash is removed by cleanPath.
        QTest::newRow("a version's folder of an install") << "apps/KFM/versions/1.0.0.0/" << "apps/KFM";
        QTest::newRow("a build tree") << "build/src" << "build/src";
        // A folder named versions that has no install around it is not an install's version
        // folder, so the program folder is its own install.
        QTest::newRow("a versions folder of no install") << "other/versions/1.0.0.0" << "other/versions/1.0.0.0";
    }
    void theInstallOfAProgramFolder()
    {
        QFETCH(QString, program);
        QFETCH(QString, install);
        QTemporaryDir dir;
        QVERIFY(MakeInstall(dir.filePath("apps/KFM"), Version("1.0")));
        QVERIFY(QDir().mkpath(dir.filePath("build/src")) && QDir().mkpath(dir.filePath("other/versions/1.0.0.0")));
        QCOMPARE(UpdateInstall::InstallFolderOf(dir.filePath(program)), QDir::cleanPath(dir.filePath(install)));
    }

    // The running version is never renamed or deleted; it goes at a later start, once nothing runs from it.
    void theSwitchLeavesTheRunningVersionAlone()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        // The lock returned by MarkRunning marks version 1.0 as in use until it is unlocked at the
        // end of the test.
        const auto inUse = UpdateInstall::MarkRunning(VersionDir(install, "1.0"));
        QVERIFY(inUse);
        const auto running = Tree(VersionDir(install, "1.0"));
        const QString unpacked = UpdateInstall::StagingFolder(install, Version("1.1"));
        QCOMPARE(unpacked, install + "/versions/.staging-1.1.0.0");
        // The unpacked folder is itself laid out as an install, so the new version's files sit in
        // its versions/1.1.0.0.
        QVERIFY(MakeInstall(unpacked, Version("1.1")));
        const auto newVersion = Tree(unpacked + "/versions/1.1.0.0");

        // The switch moves the new version into place and points the marker at 1.1, while the
        // running 1.0 stays exactly as it was.
        QCOMPARE(ErrorText(UpdateInstall::Switch(install, unpacked, Version("1.1"))), QString());
        QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version("1.1")));
        QCOMPARE(Tree(VersionDir(install, "1.1")), newVersion);
        QCOMPARE(Tree(VersionDir(install, "1.0")), running);

        // While 1.0 is still locked, Tidy keeps it; once the lock is released, the next Tidy
        // removes it.
        UpdateInstall::Tidy(install);
        QCOMPARE(Versions(install), (QStringList{"1.0.0.0", "1.1.0.0"}));
        QCOMPARE(Tree(VersionDir(install, "1.0")), running);
        inUse->unlock();
        UpdateInstall::Tidy(install);
        QCOMPARE(Versions(install), QStringList{"1.1.0.0"});
    }

    // What a run that died left is finished or rolled back at the next start, and nothing else goes.
    void aHalfDoneRunIsTidiedAtTheNextStart()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KFM");
        QVERIFY(MakeInstall(install, Version("1.1")));
        // The marker still names 1.1, so the moved-in 1.2 is rolled back rather than finished, as
        // the last check shows.
        QVERIFY(MakeInstall(install, Version("1.2"), true)); // moved in, the marker not yet switched
        QVERIFY(MakeInstall(install + "/versions/.staging-1.3.0.0", Version("1.3")));
        QVERIFY(QDir().mkpath(install + "/versions/.remove-1.0.0.0-x1/lib"));
        // A half-written download and a half-written marker copy next to the real marker are both
        // leftovers to remove.
        for (const QString& file : {install + "/versions/.download-1.3.0.0", install + "/KelvorFirmwareManager.install.aB3dE9"}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("half") == 4);
        }
        QVERIFY(QDir().mkpath(install + "/versions/notes")); // not ours to remove
        const QString outside = dir.filePath("outside");
        QVERIFY(MakeInstall(outside, Version("0.9")));
        const auto outsideTree = Tree(outside);
#ifndef Q_OS_WIN
        // The link points at a version folder outside the install; the check of the outside tree
        // shows its contents survive.
        QVERIFY(QFile::link(outside + "/versions/0.9.0.0", install + "/versions/0.9.0.0"));
#endif
        const auto current = Tree(VersionDir(install, "1.1"));
        // Downloads of the versions before this one went to the temporary folder.
        const QString temp = dir.filePath("tmp");
        QVERIFY(QDir().mkpath(temp));
        QHash<QByteArray, QByteArray> before;
        // The temporary-folder variables point at a folder of the test's own, so it can see which
        // old downloads the start removes; the scope guard restores or unsets each variable.
        for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
            before.insert(variable, qgetenv(variable));
            qputenv(variable, QDir::toNativeSeparators(temp).toLocal8Bit());
        }
        // The later tests make their folders in the real temporary folder again.
        const auto restore = qScopeGuard([&before] {
            for (auto variable = before.cbegin(); variable != before.cend(); ++variable)
                variable.value().isNull() ? qunsetenv(variable.key()) : qputenv(variable.key(), variable.value());
        });
        for (const QString& name : {"KelvorFirmwareManager-old.download", "KelvorFirmwareManager-new.download"}) {
            QFile f(temp + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("part") == 4 && f.flush());
            // Only the download dated two days back is removed; the fresh one may belong to a run
            // that is still going.
            if (name.contains("old"))
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }

        // The start tidies with 1.1 as the running version, removing the staging, removal and
        // download leftovers and the stray marker copy, but keeping notes and the link.
        UpdateInstall::FinishAfterStart(VersionDir(install, "1.1"));
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList{"KelvorFirmwareManager-new.download"});
        QStringList expected{"1.1.0.0", "notes"};
#ifndef Q_OS_WIN
        expected.prepend("0.9.0.0"); // a link is never followed, nor removed
#endif
        QCOMPARE(Versions(install), expected);
        QCOMPARE(Tree(VersionDir(install, "1.1")), current);
        QCOMPARE(Tree(outside), outsideTree);
        QVERIFY(!QFileInfo::exists(install + "/KelvorFirmwareManager.install.aB3dE9"));
        QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version("1.1")));
    }

    // An update holds the lock: the start leaves its files alone.
    void theStartDoesNotTidyDuringAnUpdate()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KFM");
        QVERIFY(MakeInstall(install, Version("1.1")));
        QVERIFY(MakeInstall(install + "/versions/.staging-1.3.0.0", Version("1.3")));
        // The test holds the install's lock itself, as an update would, so the start must leave
        // the staging folder in place.
        ProcessLock update(UpdateInstall::LockFile(install));
        QCOMPARE(update.tryLock(), ProcessLock::State::Held);
        UpdateInstall::FinishAfterStart(VersionDir(install, "1.1"));
        QCOMPARE(Versions(install), (QStringList{".staging-1.3.0.0", "1.1.0.0"}));
    }

    // A failed switch says the old version still starts only when the marker shows it.
    void aFailedSwitchSaysWhatStarts_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("the unpacked version is missing") << 0 << "could not be renamed";
        QTest::newRow("the marker cannot be written") << 1 << "could not be replaced";
        QTest::newRow("the version's folder runs") << 2 << "is running";
    }
    void aFailedSwitchSaysWhatStarts()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
#ifdef Q_OS_WIN
        if (fault == 1)
            QSKIP("a full disk is made with a POSIX file size limit (RLIMIT_FSIZE)");
#endif
        QTemporaryDir dir;
        const QString install = dir.filePath("KFM");
        QVERIFY(MakeInstall(install, Version("1.0")));
        const QString unpacked = UpdateInstall::StagingFolder(install, Version("1.1"));
        // Fault 0 makes an empty staging folder, with no version inside, so there is nothing to
        // rename.
        QVERIFY(fault == 0 ? QDir().mkpath(unpacked) : MakeInstall(unpacked, Version("1.1")));
        std::unique_ptr<ProcessLock> running;
        if (fault == 2) {
            // Fault 2 moves 1.1 in and marks it running, so the switch must not touch its folder.
            QVERIFY(MakeInstall(install, Version("1.1"), true));
            running = UpdateInstall::MarkRunning(VersionDir(install, "1.1"));
            QVERIFY(running);
        }
        QString error;
        if (fault == 1) {
#ifndef Q_OS_WIN
            // With an 8-byte file size limit, the new marker cannot be written in full.
            const FileSizeLimit full(8); // the disk takes no marker
            QVERIFY(full.set());
            error = ErrorText(UpdateInstall::Switch(install, unpacked, Version("1.1")));
#endif
        } else {
            error = ErrorText(UpdateInstall::Switch(install, unpacked, Version("1.1")));
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        // Every failure ends by naming the version that still starts, and the marker check below
        // confirms it is still 1.0.
        QVERIFY2(error.endsWith("version 1.0.0.0 still starts"), qPrintable(error));
        QCOMPARE(UpdateInstall::InstalledVersion(install), std::optional<ProgramVersion>(Version("1.0")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "TestUpdateInstall.moc"
