/*
 * Runs a firmware page's write to a stick through FirmwarePages, once with an injected board table
 * that asks for the configuration dialog first and once with the built-in table, which writes
 * straight away. The dialog hook keeps the ConfigSettingLogic it builds, so the test can press its
 * buttons and see the stick file appear only after the write button.
 */
#include "FirmwareTestFiles.h"
#include "fakes/FakeDialogs.h"
#include "firmware/ConfigSettingLogic.h"
#include "firmware/FirmwarePages.h"
#include "firmware/StickImage.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestFirmwarePages : public QObject
{
    Q_OBJECT

private slots:
    void configFirstEntryOfAnInjectedTable()
    {
        QTemporaryDir root;
        QTemporaryDir stick;
        FakeDialogs dialogs;
        SetupData setup;
        ParmStrings parmStrings;
        // A copy of the built-in table with ConfigFirst set on the Kelvor-140's first file, handed
        // to FirmwarePages as its last argument.
        tApplicationFiles table = ApplicationFiles;
        table[stKelvor140][0].ConfigFirst = true;
        std::unique_ptr<ConfigSettingLogic> dialog;
        StickWriterHooks hooks;
        hooks.showConfigDialog = [&](std::function<void()> write) {
            dialog = std::make_unique<ConfigSettingLogic>(std::move(write));
            dialog->FormShow();
        };
        // The root is given with a trailing "/", yet ListPathFileName below holds a single one
        // before Kelvor140_mf.
        FirmwarePages pages(dialogs, setup, parmStrings, root.path() + "/", {}, hooks, table);
        const QByteArray image = FirmwareImage(100000);
        QVERIFY(WriteFile(root.filePath("Kelvor140_mf/Kelvor140_GPRS.kfwf"), image));
        pages.activatePage(stKelvor140);
        QCOMPARE(pages.page(stKelvor140).ListPathFileName, root.path() + "/Kelvor140_mf");
        pages.page(stKelvor140).FrameFilesonPCSGClickCell(2, 0);
        const StickTarget target{1, stick.path(), "FAT32", true};
        pages.USBWriteGBClick(ActivePage::Kelvor140, target);
        QVERIFY(dialog);
        // Until the dialog's write button runs the stored callback, nothing is on the stick.
        QVERIFY(!QFileInfo::exists(StickFirmwarePath(stick.path(), stKelvor140)));
        dialog->RelayOnTempEDTClickBtn();
        dialog->RelayOffTempEDTClickBtn();
        dialog->WriteToStickGBClick();
        // The stick file is the source image as BuildFirmwareImage makes it with no options, and
        // one message reports the copy.
        QCOMPARE(ReadFile(StickFirmwarePath(stick.path(), stKelvor140)), BuildFirmwareImage(stKelvor140, image, {}));
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts()[0].startsWith("File Copied to USB Stick in "));

        // Pages on the built-in table write at once.
        FakeDialogs plainDialogs;
        bool shown = false;
        StickWriterHooks plainHooks;
        plainHooks.showConfigDialog = [&](std::function<void()>) { shown = true; };
        FirmwarePages plain(plainDialogs, setup, parmStrings, root.path(), {}, plainHooks);
        plain.activatePage(stKelvor140);
        plain.page(stKelvor140).FrameFilesonPCSGClickCell(2, 0);
        plain.USBWriteGBClick(ActivePage::Kelvor140, target);
        // No dialog was shown; the write ran directly and reported once.
        QVERIFY(!shown);
        QCOMPARE(plainDialogs.texts().size(), 1);
        QCOMPARE(plain.SetupPCBVersion_Kelvor180(), QStringList{"V1"});
    }
};

QTEST_GUILESS_MAIN(TestFirmwarePages)
#include "TestFirmwarePages.moc"
