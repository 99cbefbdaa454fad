/*
 * Checks that WriteStickFileVerified, writing a firmware file into a temporary stick folder,
 * removes a leftover temporary file of the same target and keeps every other file. The target must
 * end up holding exactly the new bytes, and the call must return an empty error string.
 */
#include "firmware/StickFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

class TestStickFile : public QObject
{
    Q_OBJECT

private slots:
    // What a write stopped before its rename left beside the target goes with the next write of the
    // same file; every other file stays.
    void theNextWriteTakesAwayWhatAStoppedOneLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // The removed shape is a dot, the target's own name, a tag like 1f2e3d4c, then .tmp. Each
        // row below changes one part of it: the target name, the tag, or the leading dot.
        QTest::newRow("temporary file of the same target") << ".Kv180V1.bin.1f2e3d4c.tmp" << true;
        QTest::newRow("temporary file of another target") << ".parms_Kv140V1.bin.1f2e3d4c.tmp" << false;
        QTest::newRow("name of another shape") << ".Kv180V1.bin.mine.tmp" << false;
        QTest::newRow("the user's own file") << "Kv180V1.bin.1f2e3d4c.tmp" << false;
    }
    void theNextWriteTakesAwayWhatAStoppedOneLeft()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir stick;
        const QString left = stick.filePath(name);
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("half a firmw") > 0);
        file.close();

        const QString target = stick.filePath("Kv180V1.bin");
        QCOMPARE(WriteStickFileVerified(target, "the whole firmware"), QString());
        QCOMPARE(QFile::exists(left), !removed);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("the whole firmware"));
        // One file means only the target is left; two means the leftover stayed beside it. In both
        // cases the write left no temporary file of its own.
        QCOMPARE(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden).size(), removed ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(TestStickFile)
#include "TestStickFile.moc"
