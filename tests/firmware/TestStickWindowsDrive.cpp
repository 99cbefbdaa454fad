/*
 * Runs stick writes against a drive letter that wine reports as removable, and checks the results
 * through the host folder behind it. init skips each test unless ConfiguredWineStick finds such a
 * drive. It also clears the stick's Klvr_bin and KelvorDat folders, so the absence checks see only
 * what the current test made.
 */
#include "FirmwareTestFiles.h"
#include "StickWriterRig.h"
#include "WineStick.h"
#include "fakes/FakeDialogs.h"
#include "firmware/FirmwareTexts.h"
#include "firmware/StickImage.h"
#include "firmware/StickWriteJob.h"
#include "firmware/StickWriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

// Writes through a real drive letter of wine's, one Windows reports as removable.
class TestStickWindowsDrive : public QObject
{
    Q_OBJECT

private:
    WineStick m_stick;

private slots:
    void init()
    {
        const std::optional<WineStick> stick = ConfiguredWineStick();
        if (!stick)
            QSKIP("no removable drive set up (scripts/test-windows.sh sets one up in its wine prefix)");
        m_stick = *stick;
        QDir(m_stick.folder + "/Klvr_bin").removeRecursively();
        QDir(m_stick.folder + "/KelvorDat").removeRecursively();
    }
    void cleanup()
    {
        // A test that fails between pull and put returns early, so the stick is put back here
        // whenever the folder's .pulled path still exists.
        if (QFileInfo::exists(m_stick.folder + ".pulled"))
            m_stick.put();
    }

    void firmwareLandsByteExact()
    {
        StickWriterRig w;
        w.setup.LinkData[0] = {{12, 40}, 0, 3, 1, 1};
        const QByteArray source = w.select(stKelvor140, FirmwareImage(120 * 1024, 1));
        w.writer->USBWriteGBClick(ActivePage::Kelvor140, {1, m_stick.root, "FAT32", true});
        QCOMPARE(w.dialogs.texts(),
                 QStringList{FirmwareTexts::WrittenReport(
                     "File Copied to USB Stick in " + QDir::toNativeSeparators(m_stick.root),
                     StickFirmwarePath(m_stick.root, stKelvor140), w.pages[stKelvor140]->SourceFile)});
        // Read through the folder behind the drive, not through the drive that was written.
        QCOMPARE(ReadFile(m_stick.folder + "/Klvr_bin/Kv140V1.bin"),
                 BuildFirmwareImage(stKelvor140, source, w.setup.LinkData));
        // Only the target is in the folder, so no temporary file stays behind on a real drive
        // either.
        QCOMPARE(QDir(m_stick.folder + "/Klvr_bin").entryList(QDir::Files | QDir::Hidden), QStringList{"Kv140V1.bin"});
    }

    void stickPulledBetweenClickAndWrite()
    {
        QTemporaryDir pc;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(5000, 3)));
        // The job is made while the stick is present and run after it is pulled, so the failure
        // comes from the write itself.
        auto job = StickWriteJob::firmware(stKelvorIn, pc.filePath("fw.kfwf"), m_stick.root, {});
        QVERIFY(m_stick.pull());
        QCOMPARE(job->run().outcome, StickWriteResult::WriteFailed);
        QVERIFY(m_stick.put());
        // With the stick back in place, the failed write is seen to have made no folder on it.
        QVERIFY(!QFileInfo::exists(m_stick.folder + "/Klvr_bin"));
    }

    void pulledStickGivesCopyError()
    {
        StickWriterRig w;
        w.select(stKelvorIn, FirmwareImage(5000, 4));
        QVERIFY(m_stick.pull());
        w.writer->USBWriteGBClick(ActivePage::KelvorIn, {1, m_stick.root, "FAT32", true});
        QCOMPARE(w.dialogs.texts().size(), 1);
        // The fixed text comes first, then a reason naming where the stick was.
        QVERIFY2(w.dialogs.texts()[0].startsWith("File Copy Error\nthe stick is no longer at "),
                 qPrintable(w.dialogs.texts()[0]));
        QVERIFY(m_stick.put());
        QVERIFY(!QFileInfo::exists(m_stick.folder + "/Klvr_bin"));
    }
};

QTEST_GUILESS_MAIN(TestStickWindowsDrive)
#include "TestStickWindowsDrive.moc"
