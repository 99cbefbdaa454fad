/*
 * Checks SingleInstance, which guards a name with a lock file in a given runtime folder: two
 * objects of the same name in one folder exclude each other until the holder calls release. A lock
 * file left behind by a dead instance, whether empty, garbage or naming a process of another host,
 * must not block the next tryLock.
 */
#include "platform/SingleInstance.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceIsRefusedUntilTheFirstEnds()
    {
        QTemporaryDir runtime;
        SingleInstance first("KelvorFirmwareManager", runtime.path());
        SingleInstance second("KelvorFirmwareManager", runtime.path());
        QVERIFY(first.tryLock());
        QVERIFY(!second.tryLock());
        first.release();
        QVERIFY(second.tryLock());
    }

    // A kill right after the lock file was made leaves it empty; other leftovers are garbage.
    void whatADeadInstanceLeftDoesNotBlock_data()
    {
        QTest::addColumn<QByteArray>("leftover");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\xff\xfe garbage\n");
        QTest::newRow("a process of another host") << QByteArray("4711\nKelvorFirmwareManager\nfar-away\n");
    }
    void whatADeadInstanceLeftDoesNotBlock()
    {
        QFETCH(QByteArray, leftover);
        QTemporaryDir runtime;
        // The lock file is the instance name plus .lock in the runtime folder; the test writes it
        // by hand to play the leftover.
        QFile file(runtime.filePath("KelvorFirmwareManager.lock"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(leftover), leftover.size());
        file.close();
        SingleInstance next("KelvorFirmwareManager", runtime.path());
        QVERIFY(next.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
