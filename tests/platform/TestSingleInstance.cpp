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
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
