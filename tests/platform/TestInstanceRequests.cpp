#include "platform/InstanceRequests.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace kfm;

class TestInstanceRequests : public QObject
{
    Q_OBJECT

private slots:
    // A second start hands its file over and learns that the running instance took it.
    void aRequestIsTakenByTheRunningInstance()
    {
        QTemporaryDir runtime;
        InstanceRequests running("KelvorFirmwareManager", runtime.path());
        QSignalSpy requested(&running, &InstanceRequests::requested);
        bool taken = false;
        std::thread second([&] {
            taken = InstanceRequests::Send("KelvorFirmwareManager", "/home/tech/crane7.kvpf", 20000, runtime.path());
        });
        QTRY_VERIFY_WITH_TIMEOUT(requested.count() > 0, 20000);
        second.join();
        QVERIFY(taken);
        QCOMPARE(running.takeFiles(), QStringList{"/home/tech/crane7.kvpf"});
        QCOMPARE(running.takeFiles(), QStringList{});
    }

    // Nobody takes it (the instance hangs): the second start says so and leaves no request behind,
    // which a later instance would otherwise open unasked.
    void aRequestNobodyTakesIsWithdrawn()
    {
        QTemporaryDir runtime;
        const QString folder = runtime.filePath("KelvorFirmwareManager.requests");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!InstanceRequests::Send("KelvorFirmwareManager", "/home/tech/crane7.kvpf", 300, runtime.path()));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
    }

    // A request that came while the instance was still starting is taken when it starts watching.
    void aRequestBeforeTheWatchIsTaken()
    {
        QTemporaryDir runtime;
        const QString folder = runtime.filePath("KelvorFirmwareManager.requests");
        QVERIFY(QDir().mkpath(folder));
        QFile request(folder + "/4711.open");
        QVERIFY(request.open(QIODevice::WriteOnly) && request.write("C:\\Users\\tech\\crane7.kvpf\n") > 0);
        request.close();
        InstanceRequests running("KelvorFirmwareManager", runtime.path());
        QCOMPARE(running.takeFiles(), QStringList{"C:\\Users\\tech\\crane7.kvpf"});
        QVERIFY(!request.exists());
    }
};

QTEST_GUILESS_MAIN(TestInstanceRequests)
#include "TestInstanceRequests.moc"
