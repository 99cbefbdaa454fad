/*
 * Tests the Windows stick lister in three ways: how reported file-system names and cluster counts
 * become shown names, how WM_DEVICECHANGE volume broadcasts become arrival and removal signals,
 * and whether a removable drive set up beforehand is listed. Deliver builds a MSG the way a window
 * procedure of Qt's would and hands it to the application's event dispatcher. A lister only hears
 * these messages once it is constructed with Watch::System, so each one must exist before its
 * broadcasts are delivered. Volume builds a broadcast whose unit mask has the bit for one drive
 * letter. The listing test skips when no drive is configured.
 */
#include "WineStick.h"
#include "platform/windows/WindowsStickLister.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

#include <dbt.h>

using namespace kfm;
using namespace kfm::test;

namespace {

// Hands a message to the program's native event filters as a window procedure of Qt's would.
void Deliver(WPARAM event, DEV_BROADCAST_HDR* header)
{
    // Zero-initialised, so hwnd and the other fields stay null and only message, wParam and lParam
    // carry anything.
    MSG msg{};
    msg.message = WM_DEVICECHANGE;
    msg.wParam = event;
    // lParam carries the header pointer as Windows passes it, so the caller's structure must
    // outlive this call.
    msg.lParam = reinterpret_cast<LPARAM>(header);
    qintptr result = 0;
    // Qt uses "windows_generic_MSG" as the event type for Windows messages; whatever a filter
    // writes into result is discarded.
    QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &msg, &result);
}

// Bit index is the letter minus 'A', so 'E' sets bit 4 (mask 0x10) and 'F' sets bit 5 (mask 0x20);
// only uppercase A to Z give a bit within the mask.
DEV_BROADCAST_VOLUME Volume(wchar_t letter)
{
    DEV_BROADCAST_VOLUME volume{};
    // The size covers the whole volume structure, as a real sender fills it in.
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << (letter - L'A');
    return volume;
}

} // namespace

class TestWindowsStickLister : public QObject
{
    Q_OBJECT

private slots:
    // FAT is split by cluster count: 4085 or more is shown as FAT16, 4084 or fewer as FAT12, and
    // an unknown count falls back to FAT16; other names pass through unchanged.
    void fileSystemNames_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<qint64>("clusters"); // -1: unknown
        QTest::addColumn<QString>("shown");
        QTest::newRow("FAT32") << "FAT32" << qint64(500000) << "FAT32";
        QTest::newRow("FAT with FAT16's clusters") << "FAT" << qint64(60000) << "FAT16";
        QTest::newRow("FAT at FAT16's lower bound") << "FAT" << qint64(4085) << "FAT16";
        QTest::newRow("FAT with FAT12's clusters") << "FAT" << qint64(4084) << "FAT12";
        QTest::newRow("FAT, clusters unknown") << "FAT" << qint64(-1) << "FAT16";
        QTest::newRow("exFAT") << "exFAT" << qint64(1000) << "exFAT";
        QTest::newRow("NTFS") << "NTFS" << qint64(-1) << "NTFS";
    }
    void fileSystemNames()
    {
        QFETCH(QString, reported);
        QFETCH(qint64, clusters);
        QFETCH(QString, shown);
        // A negative column value becomes an empty optional, i.e. the cluster count is unknown.
        const std::optional<quint64> count = clusters < 0 ? std::nullopt : std::optional<quint64>(clusters);
        QCOMPARE(WindowsFileSystemName(reported, count), shown);
    }

    void volumeBroadcastsBecomeArrivalAndRemoval()
    {
        WindowsStickLister lister(WindowsStickLister::Watch::System);
        QSignalSpy arrivals(&lister, &StickLister::arrival);
        QSignalSpy removals(&lister, &StickLister::removal);

        DEV_BROADCAST_VOLUME e = Volume(L'E');
        Deliver(DBT_DEVICEARRIVAL, reinterpret_cast<DEV_BROADCAST_HDR*>(&e));
        QCOMPARE(arrivals.size(), 1);
        // The same broadcast reaches the program's next top-level window: still one arrival.
        Deliver(DBT_DEVICEARRIVAL, reinterpret_cast<DEV_BROADCAST_HDR*>(&e));
        QCOMPARE(arrivals.size(), 1);
        DEV_BROADCAST_VOLUME f = Volume(L'F');
        Deliver(DBT_DEVICEARRIVAL, reinterpret_cast<DEV_BROADCAST_HDR*>(&f));
        // A different drive letter is a new volume, so the count rises to two.
        QCOMPARE(arrivals.size(), 2);

        // Only E is removed; F stays present for the ignored cases below.
        Deliver(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<DEV_BROADCAST_HDR*>(&e));
        QCOMPARE(removals.size(), 1);

        // Not a volume, not a completed change, no structure at all: nothing to report.
        DEV_BROADCAST_HDR port{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_PORT, 0};
        Deliver(DBT_DEVICEARRIVAL, &port);
        Deliver(DBT_DEVICEQUERYREMOVE, reinterpret_cast<DEV_BROADCAST_HDR*>(&f));
        Deliver(DBT_DEVICEREMOVECOMPLETE, nullptr);
        QCOMPARE(arrivals.size(), 2);
        QCOMPARE(removals.size(), 1);
    }

    void unwatchedListerHearsNothing()
    {
        // No Watch argument, so no filter hears the broadcast and no arrival is expected.
        WindowsStickLister lister;
        QSignalSpy arrivals(&lister, &StickLister::arrival);
        DEV_BROADCAST_VOLUME e = Volume(L'E');
        Deliver(DBT_DEVICEARRIVAL, reinterpret_cast<DEV_BROADCAST_HDR*>(&e));
        QCOMPARE(arrivals.size(), 0);
    }

    void removableDriveIsListedWithLabelAndFileSystem()
    {
        const std::optional<WineStick> stick = ConfiguredWineStick();
        if (!stick)
            QSKIP("no removable drive set up (scripts/test-windows.sh sets one up in its wine prefix)");
        // A fresh lister is used, and the configured stick is found by matching its root.
        const StickList sticks = WindowsStickLister().sticks();
        const auto found =
            std::find_if(sticks.begin(), sticks.end(), [&](const StickInfo& s) { return s.root == stick->root; });
        QVERIFY2(found != sticks.end(), qPrintable(stick->root + " is not listed"));
        QCOMPARE(found->label, stick->label);
        QCOMPARE(found->fileSystem, stick->fileSystem);
        QVERIFY(found->totalSize > 0);
        // GetSystemWindowsDirectoryW returns zero on failure, and the first character it writes is
        // the system drive's letter, which no listed root may start with.
        wchar_t windows[MAX_PATH + 1] = {};
        QVERIFY(GetSystemWindowsDirectoryW(windows, MAX_PATH) > 0);
        for (const StickInfo& s : sticks)
            QVERIFY2(s.root.at(0) != QChar(windows[0]), qPrintable(s.root + " is the system drive"));
    }
};

// GUI-less main still creates the core application, whose event dispatcher Deliver relies on.
QTEST_GUILESS_MAIN(TestWindowsStickLister)
#include "TestWindowsStickLister.moc"
