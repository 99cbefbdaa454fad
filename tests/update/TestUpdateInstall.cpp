#include "FolderPermissions.h"
#include "UpdateFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestUpdateInstall : public QObject
{
    Q_OBJECT

private slots:
    void whichFoldersMayBeReplaced_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("problem"); // empty: replaceable
        QTest::newRow("per-user install") << 0 << "";
        QTest::newRow("no marker (a build tree, a system folder)") << 1 << "holds no KelvorFirmwareManager.install";
        QTest::newRow("marker not understood") << 2 << "holds no KelvorFirmwareManager.install";
        QTest::newRow("folder not writable") << 3 << "is not writable";
        QTest::newRow("parent not writable") << 4 << "that holds the program folder is not writable";
        QTest::newRow("no folder") << 5 << "holds no";
    }
    void whichFoldersMayBeReplaced()
    {
        QFETCH(int, setup);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString parent = dir.filePath("apps");
        const QString install = parent + "/KelvorFirmwareManager";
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
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        const QString path = setup == 5 ? dir.filePath("missing") : install;
        const bool permissionsHold = FolderPermissionsHold();
        const QString found = UpdateInstall::NotReplaceable(path);
        QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!permissionsHold && (setup == 3 || setup == 4))
            QSKIP("this process may write where the permission bits say no (root, or Windows)");
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    }

    void replaceKeepsTheOldFolderUntilTheNewOneStarted()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        const auto before = Tree(install);
        const QString staged = UpdateInstall::StagingFolder(install, Version("1.1"));
        QCOMPARE(staged, dir.filePath("KelvorFirmwareManager.update-1.1.0.0"));
        QVERIFY(MakeInstall(staged, Version("1.1")));
        const auto stagedTree = Tree(staged);

        QCOMPARE(UpdateInstall::Replace(install, staged), QString());
        QVERIFY(!QFileInfo::exists(staged));
        const QString previous = dir.filePath("KelvorFirmwareManager.previous-1.0.0.0");
        QCOMPARE(Tree(previous), before);
        auto after = Tree(install);
        QCOMPARE(after.take(UpdateInstall::PreviousNote), QByteArray("KelvorFirmwareManager.previous-1.0.0.0\n"));
        QCOMPARE(after, stagedTree);

        // The old program starting again (the new one has not run yet) keeps its folder.
        UpdateInstall::FinishAfterStart(install, Version("1.0"));
        QVERIFY(QFileInfo(previous).isDir());
        UpdateInstall::FinishAfterStart(install, Version("1.1"));
        QVERIFY(!QFileInfo::exists(previous));
        QVERIFY(!QFileInfo::exists(install + "/" + UpdateInstall::PreviousNote));
        QCOMPARE(Tree(install), stagedTree);
    }

    void aKeptFolderIsNeverOverwritten()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        const QString kept = dir.filePath("KelvorFirmwareManager.previous-1.0.0.0");
        QVERIFY(MakeInstall(kept, Version("1.0")));
        QVERIFY(QFile(kept + "/lib/libkfm.so.1").resize(3));
        const auto keptTree = Tree(kept);
        const QString staged = UpdateInstall::StagingFolder(install, Version("1.1"));
        QVERIFY(MakeInstall(staged, Version("1.1")));
        QCOMPARE(UpdateInstall::Replace(install, staged), QString());
        QCOMPARE(Tree(kept), keptTree);
        QVERIFY(QFileInfo(kept + "-2").isDir());
    }

    void aFailedMovePutsTheProgramFolderBack()
    {
        QTemporaryDir dir;
        const QString install = dir.filePath("KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.0")));
        const auto before = Tree(install);
        const QString error = UpdateInstall::Replace(install, dir.filePath("no-such-staging"));
        QVERIFY2(error.contains("the program folder is as it was"), qPrintable(error));
        QCOMPARE(Tree(install), before);
        QVERIFY(!QFileInfo::exists(dir.filePath("KelvorFirmwareManager.previous-1.0.0.0")));
    }

    void theNoteCannotDeleteAnythingElse_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("another folder") << "Documents";
        QTest::newRow("climbing out") << "../KelvorFirmwareManager.previous-1.0.0.0";
        QTest::newRow("our naming, but no program in it") << "KelvorFirmwareManager.previous-0.9.0.0";
    }
    void theNoteCannotDeleteAnythingElse()
    {
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString install = dir.filePath("apps/KelvorFirmwareManager");
        QVERIFY(MakeInstall(install, Version("1.1")));
        for (const QString& folder :
             {dir.filePath("apps/Documents"), dir.filePath("KelvorFirmwareManager.previous-1.0.0.0")})
            QVERIFY(MakeInstall(folder, Version("1.0")));
        QVERIFY(QDir().mkpath(dir.filePath("apps/KelvorFirmwareManager.previous-0.9.0.0/data")));
        const auto before = Tree(dir.path());
        QFile file(install + "/" + UpdateInstall::PreviousNote);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(note.toUtf8() + '\n') > 0);
        file.close();
        UpdateInstall::FinishAfterStart(install, Version("1.1"));
        QCOMPARE(Tree(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "TestUpdateInstall.moc"
