/*
 * Tests EjectAfterWriting, which keeps one on/off option in the same settings store that tInfo
 * uses. Each test builds its own FakeDialogs, TestSettings and tInfo, sets RegPath, and then
 * checks what the option's read and write leave in the store. The store is opened afresh for each
 * check, so the tests see only what has actually been written.
 */
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "shell/tInfo.h"
#include "usb/EjectAfterWriting.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

// The option is kept in the store of the user's other settings, the way tInfo keeps its Booleans.
class TestEjectAfterWriting : public QObject
{
    Q_OBJECT

    static constexpr const char* KeyPath = "\\software\\Kelvor\\KelvorFirmwareManager";

private slots:
    // On a first read with nothing stored, read returns false and also writes "0", so the key
    // exists after the read.
    void offAndWrittenOnFirstRead()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;

        QCOMPARE(EjectAfterWriting(info).read(), false);
        const auto store = settings.open();
        QCOMPARE(store->value("Eject after Writing").toString(), QString("0"));
        // Beside tInfo's own values, in the same store.
        QCOMPARE(info.ReturnVariable(ivWEBUPDATEALWAYS), QVariant(false));
        // Two keys: the option's own, and the one for the variable read just above.
        QCOMPARE(settings.open()->allKeys().size(), 2);
        // A missing value is filled in quietly: no dialog is shown.
        QVERIFY(dialogs.shown.isEmpty());
    }

    void writtenAndReadBack()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;
        // read and write are both called on a const option, so the option holds no state of its
        // own.
        const EjectAfterWriting option(info);

        option.write(true);
        QCOMPARE(settings.open()->value("Eject after Writing").toInt(), 1);
        QCOMPARE(option.read(), true);
        option.write(false);
        QCOMPARE(settings.open()->value("Eject after Writing").toInt(), 0);
        QCOMPARE(option.read(), false);
        // Another instance over the same store sees what was written: nothing is cached.
        option.write(true);
        QCOMPARE(EjectAfterWriting(info).read(), true);
    }

    // Any nonzero number counts as on (5 as well as 1); text that is not a number, and an empty
    // value, read as off.
    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("5") << QVariant(5) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("text") << QVariant("yes please") << false;
        QTest::newRow("empty") << QVariant("") << false;
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;
        settings.open()->setValue("Eject after Writing", stored);
        QCOMPARE(EjectAfterWriting(info).read(), on);
        // A value that cannot be read is left for the user to see, not replaced.
        QCOMPARE(settings.open()->value("Eject after Writing").toString(), stored.toString());
    }

    // RegPath is never set, so write does nothing, read answers false, and no key is created.
    void noKeyPathTouchesNothing()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        const EjectAfterWriting option(info);
        option.write(true);
        QCOMPARE(option.read(), false);
        QVERIFY(settings.open()->allKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEjectAfterWriting)
#include "TestEjectAfterWriting.moc"
