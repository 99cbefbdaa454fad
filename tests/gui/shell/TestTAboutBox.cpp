/*
 * Qt tests for the about box shown at program start and for the update check it drives. Each test
 * builds a Start, which assembles the main window, its wiring and the box in the order the program
 * entry uses. Start runs against either a fake update transport or a real FTP transport aimed at a
 * closed port. It records each label text that differs from the one before and counts the box's
 * timer ticks, so tests can check which notices appeared, in what order and for how long. Tests
 * that run a check call exec, which blocks in the box's modal loop until the box closes itself.
 */
#include "fakes/FakeUpdateTransport.h"
#include "fakes/TestComposition.h"
#include "gui/shell/AppIcon.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TMainFrm.h"
#include "net/FtpUpdateTransport.h"
#include "peers/ClosedPort.h"
#include "shell/BuildInfo.h"
#include "update/LastVersionCheck.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace kfm;
using namespace kfm::test;

namespace {

// Builds a deployment config whose update server is the local host at the given port, with fixed
// test credentials; the tests use port 21, port 2121 or a closed port.
DeploymentConfig UpdateHostAt(int port)
{
    DeploymentConfig config;
    config.update.server.host = QStringLiteral("127.0.0.1");
    config.update.server.port = port;
    config.update.server.userName = QStringLiteral("kfm-gui-account");
    config.update.server.password = QStringLiteral("kfm-gui-pass");
    return config;
}

// The program as main() builds it, up to the about box, with the update check due at this start.
struct Start : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;
    std::unique_ptr<TAboutBox> box;
    QStringList labels; // the box's label each time it changed
    int ticks = 0;

    // The transport and package tools are installed before the main window exists and before
    // FormCreate, so both see them.
    explicit Start(std::shared_ptr<UpdateTransport> transport, int port = 21) : TestComposition(UpdateHostAt(port))
    {
        commands->webUpdate.setTransport(std::move(transport));
        commands->webUpdate.setPackageTools(LinkedUpdatePackageTools());
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        // Set after FormCreate so that this start runs a check; the test that wants the "checked
        // recently" path sets it back to false before exec.
        info.SetVariable(ivWEBUPDATEALWAYS, true);
        box = std::make_unique<TAboutBox>(commands->aboutBox, frm.get());
        // Repeated change signals carrying the same text are recorded once, so labels holds one
        // entry per visible change.
        QObject::connect(&commands->aboutBox, &TAboutBoxLogic::changed, [this] {
            if (labels.isEmpty() || labels.last() != box->UpdateLBL->text())
                labels << box->UpdateLBL->text();
        });
        // Connected after the box was constructed, so it runs after any timeout handler the box
        // connected itself, and each count follows the box's handling of that tick.
        QObject::connect(box->Timer, &QTimer::timeout, [this] { ++ticks; });
    }

    // Shows the box modally, as the program entry does; a box that never closes is closed after a
    // minute, which fails the test.
    bool exec()
    {
        bool stuck = false;
        // The box is the timer's context object. If the box has not closed itself after 60000 ms,
        // the guard marks the run stuck and rejects the box, which ends exec.
        QTimer::singleShot(60000, box.get(), [this, &stuck] {
            stuck = true;
            box->reject();
        });
        box->exec();
        // The main window appears only after the modal box returns, which is the order later
        // asserted through isVisible.
        frm->show();
        return !stuck;
    }
};

} // namespace

class TestTAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        // The box is checked before any exec: its size, the texts taken from the build info, an
        // empty update label, a hidden progress bar and a running 500 ms timer.
        Start s(std::make_shared<FakeUpdateTransport>());
        TAboutBox& box = *s.box;
        QCOMPARE(box.size(), QSize(298, 213));
        QCOMPARE(box.ProductName->text(), QString("Kelvor     Firmware Manager"));
        QVERIFY(box.ProductName->wordWrap());
        QCOMPARE(box.VersionLBL->text(), "Version : " + QString::fromLatin1(FileVersion));
        QCOMPARE(box.DateLBL->text(), QString::fromLatin1(BuildComments));
        QCOMPARE(box.UpdateLBL->text(), QString());
        QCOMPARE(box.UpdateLBL->alignment(), Qt::AlignCenter);
        QVERIFY(!box.WebUpdateProgressBar->isVisibleTo(&box));
        QCOMPARE(box.WebUpdateProgressBar->maximum(), 100);
        QVERIFY(box.Timer->isActive());
        QCOMPARE(box.Timer->interval(), 500);
        // The program's own drawing, not a stand-in from the style.
        QCOMPARE(
            box.ProgramIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(":/icons/48x48/kelvor-firmware-manager.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Each widget must carry its object name so that findChild by name reaches it; the failing
        // name is reported.
        for (const char* name : {"ProductName", "VersionLBL", "DateLBL", "UpdateLBL", "WebUpdateProgressBar"})
            QVERIFY2(box.findChild<QWidget*>(name), name);
    }

    // The icon must offer exactly seven square sizes from 16 to 256. For each size, the pixel in
    // the middle column an eighth of the way down must be fully opaque; for 16 that is pixel (8,
    // 2).
    void theIconHasEverySizeADesktopAsksFor()
    {
        QList<QSize> sizes;
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(side, side));
        QList<QSize> available = AppIcon().availableSizes();
        // Sorting by width makes the comparison independent of the order in which the icon lists
        // its sizes.
        std::sort(available.begin(), available.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(available, sizes);
        for (const QSize& size : sizes)
            QCOMPARE(AppIcon().pixmap(size).toImage().pixelColor(size.width() / 2, size.height() / 8).alpha(), 255);
    }

    // Creating the window must hand the update client the configured server (port 2121 here), the
    // folder "systemfw", required encryption, the cleaned program folder, the built version and
    // the catalogue root as log folder.
    void windowCreationGivesTheClientItsServer()
    {
        Start s(std::make_shared<FakeUpdateTransport>(), 2121);
        const UpdateRunSettings& settings = s.commands->webUpdate.settings();
        QCOMPARE(settings.server.host, QString("127.0.0.1"));
        QCOMPARE(settings.server.port, 2121);
        QCOMPARE(settings.server.folder, QString("systemfw"));
        QCOMPARE(settings.server.encryption, UpdateEncryption::Required);
        QCOMPARE(settings.installFolder, QDir::cleanPath(s.env.programFolder));
        QCOMPARE(settings.running.toString(), QString::fromLatin1(FileVersion));
        QCOMPARE(s.commands->webUpdate.logFolder, s.env.catalogueRoot);
        QVERIFY(!s.frm->WebUpdateGB->isVisibleTo(s.frm.get()));
    }

    void anUnreachableHostShowsNoConnectionAndTheWindowFollows()
    {
        // Uses a real FTP transport against a port with no listener, so the connection attempt
        // fails.
        Start s(std::make_shared<CurlFtpUpdateTransport>(), ClosedPort());
        // Read before the run so the test can show that a failed check leaves the last-check
        // record unchanged.
        const QString lastCheck = s.info.ReturnVariable(ivLASTVERSIONCHECK).toString();
        int noticeTick = -1; // the tick that showed the notice
        QObject::connect(&s.commands->aboutBox, &TAboutBoxLogic::changed, [&] {
            if (noticeTick < 0 && s.box->UpdateLBL->text() == texts::NoWebConnectionBox)
                noticeTick = s.ticks + 1; // counted after the box's own handler
        });
        QVERIFY2(s.exec(), "the about box did not close by itself");
        QCOMPARE(s.labels.first(), texts::CheckingPleaseWait);
        QCOMPARE(s.labels.last(), texts::NoWebConnectionBox);
        // The notice stays four further ticks, two seconds, then the box has closed.
        QVERIFY(noticeTick >= 2);
        // Four ticks at 500 ms each give the two seconds the notice stays.
        QCOMPARE(s.ticks - noticeTick, 4);
        QVERIFY(!s.box->Timer->isActive());
        QVERIFY(s.frm->isVisible());
        QCOMPARE(s.info.ReturnVariable(ivLASTVERSIONCHECK).toString(), lastCheck);
        // The host answered and refused: the box's notice is gone, the reason stays in panel 3.
        QVERIFY2(s.frm->StatusPanels[3]->toolTip().startsWith("No WebConnection: Could not connect to the server ("),
                 qPrintable(s.frm->StatusPanels[3]->toolTip()));
    }

    // Once closed the box is never shown again: its window goes back to the system, the box stays.
    void aClosedBoxGivesItsWindowBack()
    {
        Start s(std::make_shared<FakeUpdateTransport>());
        s.info.SetVariable(ivWEBUPDATEALWAYS, false); // checked recently: the box closes after a second
        QVERIFY2(s.exec(), "the about box did not close by itself");
        QCOMPARE(s.labels, QStringList{texts::UpdatesCheckedRecently});
        // QTRY_VERIFY polls because the native window is released some time after exec returns;
        // the box object and its label text outlive it.
        QTRY_VERIFY(!s.box->testAttribute(Qt::WA_WState_Created));
        QCOMPARE(s.box->UpdateLBL->text(), texts::UpdatesCheckedRecently);
    }

    // The fake reports no connection but holds its probe until released.
    void theBoxStaysLiveWhileTheConnectionTestWaits()
    {
        auto transport = std::make_shared<FakeUpdateTransport>();
        transport->setReachable(false);
        transport->holdProbe();
        Start s(transport);
        int ticksWhileHeld = 0;
        // Counts the ticks that fire while the box is in the download state and the connection is
        // still unknown, and releases the probe after the fourth. If the held probe blocked the
        // box's event loop, no ticks would arrive and the minute guard would fail the test.
        QObject::connect(s.box->Timer, &QTimer::timeout, [&] {
            if (s.commands->aboutBox.UpdateCheckState == usDownloadUpdate && !s.commands->webUpdate.connectionKnown())
                ++ticksWhileHeld;
            if (ticksWhileHeld == 4)
                transport->releaseProbe();
        });
        QVERIFY2(s.exec(), "the about box did not close by itself");
        // Ticks went on while the test held the connection test on its worker.
        QVERIFY(ticksWhileHeld >= 4);
        // Once the probe is released the connection is missing, so only the checking text and then
        // the no-connection notice are recorded.
        QCOMPARE(s.labels, (QStringList{texts::CheckingPleaseWait, texts::NoWebConnectionBox}));
    }

    void theStatusBarMenuChecksAndSetsTheStartupCheck()
    {
        auto transport = std::make_shared<FakeUpdateTransport>();
        // A fresh key pair signs the description, and its public key is set as trusted below, so
        // the signature check passes.
        const UpdateSignature::KeyPair keys = UpdateSignature::Generate();
        // The description names the same version as the build, with one linux-x86_64 package
        // entry, so the check finds nothing newer.
        const QByteArray text = UpdateDescription::SignedText(*ProgramVersion::parse(QString::fromLatin1(FileVersion)),
                                                              UpdateSignature::KeyId(keys.publicKey),
                                                              {{"linux-x86_64", "p.tar.gz", 1, QByteArray(32, 'x')}});
        transport->setFile(texts::UpdateDescriptionFile,
                           UpdateDescription::WithSignature(text, UpdateSignature::Sign(text, keys.secretKey)));
        Start s(transport);
        UpdateRunSettings settings = s.commands->webUpdate.settings();
        settings.trustedKey = keys.publicKey;
        s.commands->webUpdate.setSettings(settings);
        // Stopping the box's timer keeps the box from ticking while the menu action is tested on
        // the shown window.
        s.box->Timer->stop();
        s.frm->show();

        s.frm->CheckForUpdatesMNU->trigger();
        QCOMPARE(s.frm->StatusPanels[3]->text(), texts::CheckingForUpdates);
        // The check finishes asynchronously, so the panel is polled for up to 30 seconds. A
        // successful check stores the fake clock's date as the last version check.
        QTRY_COMPARE_WITH_TIMEOUT(s.frm->StatusPanels[3]->text(), texts::NoNewVersionFound, 30000);
        QCOMPARE(LastVersionCheck::Read(s.info.ReturnVariable(ivLASTVERSIONCHECK).toString())->date(),
                 s.clock.now().date());

        QVERIFY(s.frm->AlwaysCheckOnStartupMNU->isChecked() == false);
        // Each trigger flips the check mark and writes the new state to ivWEBUPDATEALWAYS.
        s.frm->AlwaysCheckOnStartupMNU->trigger();
        QVERIFY(s.frm->AlwaysCheckOnStartupMNU->isChecked());
        QCOMPARE(s.info.ReturnVariable(ivWEBUPDATEALWAYS).toBool(), true);
        s.frm->AlwaysCheckOnStartupMNU->trigger();
        QVERIFY(!s.frm->AlwaysCheckOnStartupMNU->isChecked());
        QCOMPARE(s.info.ReturnVariable(ivWEBUPDATEALWAYS).toBool(), false);
    }
};

QTEST_MAIN(TestTAboutBox)
#include "TestTAboutBox.moc"
