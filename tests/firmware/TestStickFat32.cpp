/*
 * Checks the stick writer against real FAT file systems: images made by mkfs.vfat, mounted through
 * fusefat, and read back with mcopy without going through the mount. Run wraps QProcess with a
 * time limit and counts only a clean zero exit as success. FatStick owns a temporary folder
 * holding the image and the mount point; it mounts on construction, unmounts on destruction, and
 * can detach lazily to act as a pulled stick. Tests either click through StickWriterRig, whose
 * fake dialogs collect the messages, or drive a StickWriteJob directly, then compare bytes on the
 * mount and in the image. A test is skipped when its tools are missing.
 */
#include "FirmwareTestFiles.h"
#include "StickWriterRig.h"
#include "fakes/FakeDialogs.h"
#include "firmware/StickImage.h"
#include "firmware/StickWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

namespace {

// Returns true only if the program ends within 60 seconds, exits normally and exits with code 0;
// out receives standard output only once the program has ended.
bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // A program that never starts also lands here, since waitForFinished then returns false.
    if (!p.waitForFinished(60000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool IsMounted(const QString& folder)
{
    QFile mounts("/proc/self/mounts");
    // The spaces around the folder keep a mount at ".../mnt2" from matching ".../mnt", because
    // each line lists its mount point between spaces.
    return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + QFile::encodeName(folder) + " ");
}

// A stick image made by mkfs.vfat and mounted through FUSE, the way a real stick is written.
class FatStick
{
public:
    // m_dir is declared before m_image and m_mount, so it exists when their initializers call
    // filePath; if mkfs.vfat fails, nothing is mounted and mounted() stays false.
    FatStick(int kib, bool fat32, bool writable) : m_image(m_dir.filePath("stick.img")), m_mount(m_dir.filePath("mnt"))
    {
        QStringList args;
        if (fat32)
            args << "-F"
                 << "32";
        // The size goes in KiB, so 40000 gives an image of about 39 MiB.
        args << "-C" << m_image << QString::number(kib);
        if (!Run("mkfs.vfat", args))
            return;
        QDir().mkdir(m_mount);
        mount(writable);
    }
    void mount(bool writable)
    {
        QStringList mountArgs{m_image, m_mount};
        mountArgs << "-o" << (writable ? "rw+" : "ro");
        // Counted as mounted only if fusefat succeeds and the folder also shows up in the mount
        // table.
        m_mounted = Run("fusefat", mountArgs) && IsMounted(m_mount);
    }
    // The stick pulled: gone at once, whatever is still to be written to it.
    void pull()
    {
        Run("fusermount", {"-u", "-z", m_mount});
        // Cleared so the destructor does not try to unmount again.
        m_mounted = false;
    }
    ~FatStick() { unmount(); }
    void unmount()
    {
        if (m_mounted && !Run("fusermount", {"-u", m_mount}))
            Run("umount", {m_mount});
        m_mounted = false;
    }
    bool mounted() const { return m_mounted; }
    QString root() const { return m_mount; }
    // Reads a file straight out of the image, independent of the mount.
    QByteArray fromImage(const QString& path) const
    {
        QByteArray out;
        // "::" names a path inside the image and "-" sends the file to standard output, which Run
        // captures; tests unmount first so that every write has reached the image.
        Run("mcopy", {"-n", "-i", m_image, "::" + path, "-"}, &out);
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_image;
    QString m_mount;
    bool m_mounted = false;
};

void RequireTools(bool withFuse)
{
    for (const char* tool : {"mkfs.vfat", "mcopy"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (dosfstools, mtools)").arg(tool)));
    // Without FUSE, only the test that uses mtools alone can run.
    if (withFuse && (QStandardPaths::findExecutable("fusefat").isEmpty() || !QFileInfo("/dev/fuse").isReadable()))
        QSKIP("fusefat or a usable /dev/fuse is missing; the mtools path covers the image");
}

} // namespace

class TestStickFat32 : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytesOntoFat32()
    {
        RequireTools(true);
        FatStick stick(40000, true, true);
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        StickWriterRig w;
        w.setup.LinkData[0] = {{12, 40}, 0, 3, 1, 1};
        w.setup.LinkData[7] = {{2, 47}, 7, 4, 1, 0};
        // Of these three settings, only the two flagged true reach the parameter file, as MD:14:65
        // and MD:67:Lamp; the unflagged input 3 is left out.
        w.setup.ParmSettings[tmdReportWeekday] = {"65", true};
        w.setup.OutputDefs[2] = {"Lamp", true};
        w.setup.InputDefs[3] = {"Unmarked", false};
        const StickTarget target{1, stick.root(), "FAT32", true};

        const QByteArray big = w.select(stKelvor140, FirmwareImage(120 * 1024, 1));
        w.writer->USBWriteGBClick(ActivePage::Kelvor140, target);
        // The expected bytes are built on their own from the same link data, and they must differ
        // from the source, so the patch really happened.
        const QByteArray patched = BuildFirmwareImage(stKelvor140, big, w.setup.LinkData);
        QCOMPARE_NE(patched, big);
        QCOMPARE(ReadFile(StickFirmwarePath(stick.root(), stKelvor140)), patched);

        const QByteArray in = w.select(stKelvorIn, FirmwareImage(70000, 2));
        w.writer->USBWriteGBClick(ActivePage::KelvorIn, target);
        w.writer->USBWriteGBClick(ActivePage::SystemSettings, target);
        // One dialog per click: two firmware files and the parameter file.
        QCOMPARE(w.dialogs.texts().size(), 3);
        for (const QString& text : w.dialogs.texts())
            QVERIFY2(text.startsWith("File Copied to USB Stick in "), qPrintable(text));

        // What reached the image, read without the mount.
        stick.unmount();
        QCOMPARE(stick.fromImage("Klvr_bin/Kv140V1.bin"), patched);
        QCOMPARE(stick.fromImage("Klvr_bin/KvInV1.bin"), in);
        QCOMPARE(stick.fromImage("KelvorDat/parms_Kv140V1.bin"), QByteArray("MD:14:65\r\nMD:67:Lamp\r\n"));
    }

    void imageOfExactlyLogicOffsetIsUnchanged()
    {
        RequireTools(true);
        FatStick stick(40000, true, true);
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        StickWriterRig w;
        w.setup.LinkData[0] = {{12, 40}, 0, 3, 1, 1};
        // With link data set, an image of exactly 98304 bytes must still come out byte for byte as
        // selected.
        const QByteArray exact = w.select(stKelvor140, FirmwareImage(98304, 5));
        w.writer->USBWriteGBClick(ActivePage::Kelvor140, {1, stick.root(), "FAT32", true});
        QCOMPARE(ReadFile(StickFirmwarePath(stick.root(), stKelvor140)), exact);
        stick.unmount();
        QCOMPARE(stick.fromImage("Klvr_bin/Kv140V1.bin"), exact);
    }

    void fullStickGivesCopyErrorAndNoFile()
    {
        RequireTools(true);
        // A 512 KiB image against a 1 MiB firmware file; no FAT32 flag is given here.
        FatStick stick(512, false, true); // far too small for the image
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        StickWriterRig w;
        w.select(stKelvorOut, FirmwareImage(1024 * 1024, 3));
        w.writer->USBWriteGBClick(ActivePage::KelvorOut, {1, stick.root(), "FAT16", true});
        QCOMPARE(w.dialogs.texts().size(), 1);
        // The user learns why, under the fixed text: the system's words and the room the file lacks.
        const QStringList lines = w.dialogs.texts()[0].split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("File Copy Error"));
        QVERIFY2(lines[1].startsWith("cannot write "), qPrintable(lines[1]));
        // 1048576 is the 1024 × 1024 bytes selected above.
        QVERIFY2(lines[2].startsWith("The stick has ") &&
                     lines[2].endsWith(" bytes free; the file needs 1048576 bytes."),
                 qPrintable(lines[2]));
        QVERIFY(!QFileInfo::exists(StickFirmwarePath(stick.root(), stKelvorOut)));
        // Hidden files are listed too, so no temporary file may be left behind after the failure.
        QCOMPARE(QDir(StickFirmwareFolder(stick.root(), stKelvorOut)).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void readOnlyStickGivesCopyError()
    {
        RequireTools(true);
        FatStick stick(40000, true, false);
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        StickWriterRig w;
        w.select(stKelvorIn, FirmwareImage(5000, 4));
        w.writer->USBWriteGBClick(ActivePage::KelvorIn, {1, stick.root(), "FAT32", true});
        QCOMPARE(w.dialogs.texts().size(), 1);
        QVERIFY2(w.dialogs.texts()[0].startsWith("File Copy Error\n"), qPrintable(w.dialogs.texts()[0]));
        QVERIFY(!QFileInfo::exists(StickFirmwarePath(stick.root(), stKelvorIn)));
    }

    void stickPulledDuringTheWrite()
    {
        RequireTools(true);
        FatStick stick(40000, true, true);
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        QTemporaryDir pc;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(300000, 9)));
        auto job = StickWriteJob::firmware(stKelvorIn, pc.filePath("fw.kfwf"), stick.root(), {});
        // Stepped by hand so the stick can be pulled between steps, at the first moment any file
        // shows up in the firmware folder.
        while (!job->finished()) {
            job->step();
            if (QFileInfo::exists(StickFirmwareFolder(stick.root(), stKelvorIn)) &&
                !QDir(StickFirmwareFolder(stick.root(), stKelvorIn)).isEmpty(QDir::Files | QDir::Hidden))
                stick.pull(); // after the temporary file is written, before it is renamed
        }
        QCOMPARE(job->result().outcome, StickWriteResult::WriteFailed);
        // Mounted again read-only to look at the image as the pull left it: no firmware file under
        // its final name.
        stick.mount(false);
        QVERIFY(stick.mounted());
        QVERIFY(!QFileInfo::exists(StickFirmwarePath(stick.root(), stKelvorIn)));
    }

    // Pulled after the click, before anything was written: the mount point is now a plain folder of
    // the PC's disk, and the firmware must not land there as if it were on the stick.
    void stickPulledBeforeTheWrite()
    {
        RequireTools(true);
        FatStick stick(40000, true, true);
        QVERIFY2(stick.mounted(), "fusefat did not mount the image");
        QTemporaryDir pc;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(5000, 3)));
        auto job = StickWriteJob::firmware(stKelvorIn, pc.filePath("fw.kfwf"), stick.root(), {});
        stick.pull();
        // After the lazy detach, the mount point remains as an empty folder on the PC's disk.
        QVERIFY(QFileInfo(stick.root()).isDir());
        QCOMPARE(job->run().outcome, StickWriteResult::WriteFailed);
        // The failed job must leave that folder exactly as empty as it found it.
        QVERIFY(QDir(stick.root()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void bytesBuiltApartReachTheImageWithMtools()
    {
        // Without FUSE: the same bytes built for the stick, written into a folder, copied into a
        // real FAT32 image and read back out of it.
        RequireTools(false);
        QTemporaryDir dir;
        // The image is only created and never mounted; mmd and mcopy work on the image file
        // directly.
        QVERIFY(Run("mkfs.vfat", {"-F", "32", "-C", dir.filePath("img"), "40000"}));
        StickWriterRig w;
        w.setup.LinkData[3] = {{1}, 3, 0, 1, 1};
        const QByteArray source = w.select(stKelvor140, FirmwareImage(110000, 6));
        QVERIFY(QDir().mkpath(dir.filePath("stick")));
        // Writes into a plain folder, and result().path names the file it produced there.
        auto job = StickWriteJob::firmware(stKelvor140, w.pages[stKelvor140]->SourceFile, dir.filePath("stick"),
                                           w.setup.LinkData);
        QCOMPARE(job->run().outcome, StickWriteResult::Written);
        QVERIFY(Run("mmd", {"-i", dir.filePath("img"), "::Klvr_bin"}));
        QVERIFY(Run("mcopy", {"-i", dir.filePath("img"), job->result().path, "::Klvr_bin/Kv140V1.bin"}));
        QByteArray back;
        QVERIFY(Run("mcopy", {"-n", "-i", dir.filePath("img"), "::Klvr_bin/Kv140V1.bin", "-"}, &back));
        // The bytes read back must equal the image built on its own from the same source and link
        // data.
        QCOMPARE(back, BuildFirmwareImage(stKelvor140, source, w.setup.LinkData));
    }
};

QTEST_GUILESS_MAIN(TestStickFat32)
#include "TestStickFat32.moc"
