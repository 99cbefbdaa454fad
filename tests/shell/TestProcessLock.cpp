/*
 * One executable plays two parts. When KFM_HOLD_LOCK is set, main runs HoldLockAndWait as a child
 * that takes the lock on that file. Otherwise it runs the tests. They check that tryLock gives
 * Held despite leftover file contents, Taken while another live ProcessLock holds the lock, with
 * holder() naming that process, and Failed with an error when the folder is missing. They also
 * check that killing the child frees the lock.
 */
#include "shell/ProcessLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kfm;

// Run as a child (KFM_HOLD_LOCK names the file): takes the lock, says so, and waits to be killed.
static int HoldLockAndWait(const QString& fileName)
{
    ProcessLock lock(fileName);
    // On failure the child exits without printing, so the parent's wait for "held" times out.
    if (lock.tryLock() != ProcessLock::State::Held)
        return 2;
    // Printed and flushed only after the lock is held, so the parent never checks the lock before
    // it is taken.
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    // Longer than the parent's waits, so the child holds the lock until it is killed.
    QThread::sleep(60);
    return 0;
}

class TestProcessLock : public QObject
{
    Q_OBJECT

private slots:
    // What a kill, a power cut or another machine left in the file never blocks: only a live holder does.
    void leftoverContentsDoNotBlock_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty (killed right after it was made)") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff\x00garbage\n\x1b[2J", 16);
        QTest::newRow("another host, a dead process") << QByteArray("process 4711 on host far-away since 2026-11-14\n");
        QTest::newRow("old QLockFile contents") << QByteArray("4711\nkelvor-fwm\nthis-host\n");
    }
    void leftoverContentsDoNotBlock()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString name = dir.filePath("x.lock");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
        QVERIFY(file.flush());
        // Backdated a month, so even an old file with these contents must not block.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMonths(-1), QFileDevice::FileModificationTime));
        file.close();

        ProcessLock lock(name);
        QCOMPARE(lock.tryLock(), ProcessLock::State::Held);
        // Taking the lock keeps the file in place.
        QVERIFY(QFileInfo::exists(name));
    }

    void aLiveHolderBlocksAndIsNamed()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("x.lock");
        ProcessLock first(name);
        QCOMPARE(first.tryLock(), ProcessLock::State::Held);
        ProcessLock second(name);
        // Two locks in the same process still exclude each other, so holder() names this test's
        // own process.
        QCOMPARE(second.tryLock(), ProcessLock::State::Taken);
        QVERIFY2(second.holder().contains(QStringLiteral("process %1 ").arg(QCoreApplication::applicationPid())),
                 qPrintable(second.holder()));
        first.unlock();
        QCOMPARE(second.tryLock(), ProcessLock::State::Held);
        // After first unlocks, the lock belongs to second, so first is now the one refused.
        QCOMPARE(first.tryLock(), ProcessLock::State::Taken);
    }

    void aKilledHolderReleasesTheLock()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("x.lock");
        QProcess holder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KFM_HOLD_LOCK"), name);
        holder.setProcessEnvironment(env);
        // Starts this same executable; the environment variable sends its main into the child
        // branch.
        holder.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));
        ProcessLock lock(name);
        // While the child lives, this process is refused.
        QCOMPARE(lock.tryLock(), ProcessLock::State::Taken);
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        // Windows releases a dead process's locks soon after, not at once.
        QTRY_COMPARE_WITH_TIMEOUT(lock.tryLock(), ProcessLock::State::Held, 10000);
    }

    void aFolderThatCannotHoldTheFileSaysWhy()
    {
        QTemporaryDir dir;
        // The subfolder does not exist, so the lock file cannot be created.
        ProcessLock lock(dir.filePath("missing/x.lock"));
        QCOMPARE(lock.tryLock(), ProcessLock::State::Failed);
        QVERIFY(!lock.error().isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Checked before any test runs, so the child only holds the lock and never runs the tests.
    if (const QString held = qEnvironmentVariable("KFM_HOLD_LOCK"); !held.isEmpty()) {
        QCoreApplication app(argc, argv);
        return HoldLockAndWait(held);
    }
    QCoreApplication app(argc, argv);
    TestProcessLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProcessLock.moc"
