/*
 * Checks that a FAT image mounted through FUSE shows up as a stick only when the deployment file
 * lists all FAT volumes, and that a firmware written to it arrives in the image. The test builds
 * and mounts the image, writes and loads the deployment file for each data row, then builds the
 * window with the platform stick lister and looks for the mount among the stick radio buttons.
 * When the mount is listed, it picks it, places a firmware in the catalogue, selects the firmware
 * in the Kelvor140 grid and clicks write. It then unmounts and reads the file back with mcopy.
 */
#include "fakes/TestComposition.h"
#include "firmware/FirmwareTestFiles.h"
#include "firmware/FirmwareTexts.h"
#include "firmware/StickImage.h"
#include "gui/firmware/TParameterFrame.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "platform/FatImage.h"
#include "platform/FuseUnmount.h"
#include "platform/StickListerFactory.h"

#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

// A stick image mounted through FUSE has no USB device and calls itself nothing: with the
// deployment file's [Sticks] ListAllFatVolumes the window lists it and writes a firmware onto it
// as onto any stick; without, it is not offered.
class TestFatVolumeWiring : public QObject
{
    Q_OBJECT

private slots:
    void fuseMountedImageAsTheStick_data()
    {
        QTest::addColumn<QByteArray>("deployment");
        QTest::addColumn<bool>("listed");
        QTest::newRow("ListAllFatVolumes=true") << QByteArray("[Sticks]\nListAllFatVolumes=true\n") << true;
        QTest::newRow("no [Sticks] section") << QByteArray() << false;
    }
    void fuseMountedImageAsTheStick()
    {
        QFETCH(QByteArray, deployment);
        QFETCH(bool, listed);
        // The test is skipped rather than failed when the tools or a usable /dev/fuse are missing.
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        if (fusefat.isEmpty() || QStandardPaths::findExecutable("mcopy").isEmpty() ||
            !QFileInfo("/dev/fuse").isReadable())
            QSKIP("needs fusefat, mtools and a /dev/fuse this user may open");
        QTemporaryDir stickDir;
        const QString image = MakeFatImage(stickDir.filePath("stick.img"), 32, 40000, "KELVOR");
        QVERIFY(!image.isEmpty());
        const QString mount = stickDir.filePath("mnt");
        QVERIFY(QDir().mkpath(mount));
        QCOMPARE(QProcess::execute(fusefat, {"-o", "rw+", image, mount}), 0);
        // The guard unmounts if any check returns early. It is dismissed before the final unmount
        // so that unmount's result can be checked.
        auto unmount = qScopeGuard([&] { UnmountFuse(mount); });

        QFile ini(stickDir.filePath("deploy.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(deployment);
        ini.close();
        const DeploymentConfig config = DeploymentConfig::load(ini.fileName());
        // The lister is made from the loaded config's sticks section. The config is captured by
        // value so the lambda keeps its own copy.
        TestComposition program(config, [config] { return CreatePlatformStickLister(config.sticks); });
        TMainFrm frm(*program.logic);
        MainFrmWiring::Attach(frm, *program.commands, program.dialogs, false);
        program.logic->FormCreate();
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        QRadioButton* item = nullptr;
        // The match is by prefix so a label after the path would still be found; the exact
        // comparison below then rejects one.
        for (QRadioButton* radio : frm.USBStickRG->findChildren<QRadioButton*>())
            if (radio->text().startsWith(mount))
                item = radio;
        QCOMPARE(item != nullptr, listed);
        if (!listed)
            return;
        QCOMPARE(item->text(), mount); // no device to read the label from, and no " - " left hanging
        item->click();
        // Choosing the stick enables the write group.
        QVERIFY(frm.USBWriteGB->isEnabled());

        const QByteArray firmware = FirmwareImage(120 * 1024, 7);
        QVERIFY(WriteFile(program.env.catalogueRoot + "Kelvor140_mf/Kelvor140_GPRS.kfwf", firmware));
        // The expected bytes compared at the end are rebuilt from this same LinkData.
        program.logic->data.LinkData[2] = {{5, 30}, 2, 4, 1, 0};
        frm.activatePage(pgKelvor140);
        QTableView* grid = frm.page(pgKelvor140)->findChild<TParameterFrame*>()->FilesonPCSG();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
        QTest::mouseClick(frm.USBWriteGB, Qt::LeftButton);
        // The wait repeats the comparison until the report is shown, since it need not arrive
        // before the click returns.
        QTRY_COMPARE(program.dialogs.texts(),
                     QStringList{FirmwareTexts::WrittenReport(
                         "File Copied to USB Stick in " + mount + "/", StickFirmwarePath(mount + "/", stKelvor140),
                         program.env.catalogueRoot + "Kelvor140_mf/Kelvor140_GPRS.kfwf")});
        QTRY_VERIFY(frm.USBWriteGB->isEnabled());

        // What reached the image, read without the mount.
        unmount.dismiss();
        // The file is read from the image itself, not through the mount.
        QVERIFY(UnmountFuse(mount));
        QProcess mcopy;
        // mcopy copies the firmware file out of the image to standard output, which is then
        // compared with the image the program should have built.
        mcopy.start("mcopy", {"-n", "-i", image, "::Klvr_bin/Kv140V1.bin", "-"});
        QVERIFY(mcopy.waitForFinished(60000));
        QCOMPARE(mcopy.readAllStandardOutput(),
                 BuildFirmwareImage(stKelvor140, firmware, program.logic->data.LinkData));
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestFatVolumeWiring test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestFatVolumeWiring.moc"
