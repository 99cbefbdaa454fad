/*
 * Tests TMainFrmLogic without widgets. A Fixture builds it on a temporary folder with fake
 * dialogs, settings and clock, and swaps its subsystem hooks for lambdas that append a tag to
 * `calls`, so tests can compare which hooks ran and in what order. Most tests call FormCreate
 * first, then drive page changes, edits and close requests. They read the results back from
 * controls() and from the dialogs the fake recorded. The fake answers with whatever setNextAnswer
 * queued, otherwise Cancel, which the close tests rely on.
 */
#include "app/TMainFrmLogic.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "shell/tInfo.h"
#include "update/LastVersionCheck.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// A window logic on throwaway folders and settings, recording which subsystem hooks ran.
struct Fixture
{
    // The docs, program and catalogue paths handed to the logic all live here, so nothing outlives
    // the fixture.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    TestSettings settings;
    FakeClock clock;
    // Built from dialogs and settings, so those members must stay declared above it: members are
    // initialised in declaration order.
    tInfo info{dialogs, settings.opener()};
    QStringList calls;
    // The section last passed to switchRecentList; storeRecentList records it, so a "store:" entry
    // names the list that was active before the switch.
    QString section;
    std::unique_ptr<TMainFrmLogic> logic;

    // The default computer name is in no developer list, so a plain Fixture gets the site view;
    // the four developer entries feed developerWorkstations.
    explicit Fixture(const QString& computerName = QStringLiteral("site-laptop"),
                     QStringList developers = {"dev1", "dev2", "dev3", "dev4"})
    {
        info.RegPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
        QDir(dir.path()).mkpath("docs");
        QDir(dir.path()).mkpath("program");
        // Fields in order: documents folder, base folder, program folder with its trailing slash,
        // catalogue folder (not made here, FormCreate must make it), computer name, and a
        // deployment carrying the developer names.
        MainFrmEnvironment env{dir.filePath("docs"),
                               dir.path(),
                               dir.filePath("program") + "/",
                               dir.filePath("share/catalogue/"),
                               computerName,
                               DeploymentConfig{developers, {}, {}, {}, {}}};
        // Built after RegPath and the folders are in place, then its hooks are replaced before any
        // test calls FormCreate.
        logic = std::make_unique<TMainFrmLogic>(info, dialogs, clock, env);
        auto& h = logic->hooks;
        h.rebuildParmGrid = [this] { calls << "parms"; };
        h.buildIONamesGrid = [this] { calls << "names"; };
        // The tSystem is formatted as its number, which is how pgKelvorIn shows up as "board2" and
        // pgKelvorOut as "board3" below.
        h.listBoardFiles = [this](tSystem s) { calls << QStringLiteral("board%1").arg(s); };
        h.switchUpdateLog = [this](bool on, const QString& name) {
            calls << QStringLiteral("log %1 %2").arg(on).arg(name);
        };
        h.storeRecentList = [this] { calls << "store:" + section; };
        h.switchRecentList = [this](const QString& s) {
            section = s;
            calls << "switch:" + s;
        };
    }

    // A change of the setup, as the grids report one.
    void edit(const QString& server = QStringLiteral("mail.example.org"))
    {
        // Only the server name changes; edit(QString()) puts back the empty value the fresh setup
        // holds, which the close test counts as unchanged.
        logic->data.ParmSettings[tmdServerName].ParmValue = server;
        logic->setupEdited();
    }
};

} // namespace

class TestTMainFrmLogic : public QObject
{
    Q_OBJECT

private slots:
    void creationState()
    {
        Fixture f;
        f.logic->FormCreate();
        const MainFrmControls& c = f.logic->controls();
        QVERIFY(!c.kelvor180TabVisible);
        QVERIFY(!c.write2HexVisible && !c.write2DfuVisible && !c.writeMenuCCodeVisible);
        QVERIFY(c.statusPanel0.startsWith("Ver: "));
        QVERIFY(c.statusPanel1.startsWith("Ver: "));
        QCOMPARE(f.logic->activePage(), pgSysSettings);
        QCOMPARE(f.section, QString("Sys_MRU"));
        // Neither "share" nor "catalogue" exists before FormCreate, so both levels must be
        // created.
        QVERIFY(QFileInfo(f.dir.filePath("share/catalogue")).isDir()); // made with the folder above it
        QCOMPARE(f.logic->data.InputDefs[13].IOName, QString("Input #2.2"));
        QVERIFY(!c.downloadAllVisible && !c.downloadAllEnabled);
        QCOMPARE(c.downloadAllCaption, QString("No Files to Download"));
        QVERIFY(!c.webUpdateVisible && !c.sendMailVisible);
    }

    void developerWorkstations_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<bool>("hexDfu");
        QTest::addColumn<bool>("menuDescriptors");
        QTest::newRow("site laptop") << "site-laptop" << false << false;
        QTest::newRow("first developer") << "dev1" << true << true;
        QTest::newRow("third developer") << "dev3" << true << true;
        // The fourth entry unlocks only the menu descriptors, unlike the first and third.
        QTest::newRow("fourth entry") << "dev4" << false << true;
        // An upper-case name matches nothing, so the developer comparison is case-sensitive.
        QTest::newRow("case counts") << "DEV1" << false << false;
    }
    void developerWorkstations()
    {
        QFETCH(QString, computer);
        QFETCH(bool, hexDfu);
        QFETCH(bool, menuDescriptors);
        Fixture f(computer);
        f.logic->FormCreate();
        QCOMPARE(f.logic->controls().write2HexVisible, hexDfu);
        QCOMPARE(f.logic->controls().write2DfuVisible, hexDfu);
        QCOMPARE(f.logic->controls().writeMenuCCodeVisible, menuDescriptors);
    }

    void emptyDeveloperEntryNeverMatches()
    {
        // An empty computer name equal to empty entries still must not unlock the menu
        // descriptors.
        Fixture f(QString(), {"", "", "", ""});
        f.logic->FormCreate();
        QVERIFY(!f.logic->controls().writeMenuCCodeVisible);
    }

    void lastVersionCheckSeededOnce()
    {
        Fixture f;
        f.logic->FormCreate();
        const QString first = f.info.ReturnVariable(ivLASTVERSIONCHECK).toString();
        QCOMPARE(LastVersionCheck::Read(first)->date(), f.clock.now().date()); // reads back as today
        // Three days as a long long: 3 * 24 * 3600 * 1000 = 259,200,000 ms.
        f.clock.advanceMs(3 * 24 * 3600 * 1000LL);
        f.logic->FormCreate();
        // The second FormCreate leaves the stored value alone instead of writing the new date.
        QCOMPARE(f.info.ReturnVariable(ivLASTVERSIONCHECK).toString(), first);
    }

    void missingDocumentsFolderEndsCreation()
    {
        Fixture f;
        // An empty documents folder is what makes FormCreate throw.
        MainFrmEnvironment env{QString(), f.dir.path(), f.dir.path() + "/", f.dir.filePath("cat/"), "x", {}};
        TMainFrmLogic logic(f.info, f.dialogs, f.clock, env);
        bool usbCreated = false;
        logic.hooks.createUsbDetector = [&] { usbCreated = true; };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, logic.FormCreate());
        // The USB detector hook never runs, so creation stopped before that step.
        QVERIFY(!usbCreated);
        QVERIFY(QFileInfo(f.dir.filePath("cat")).isDir()); // the steps before stay done
    }

    void recentListFollowsPages()
    {
        Fixture f;
        f.logic->FormCreate();
        f.logic->AdvPagerChange(pgKelvor140);
        QCOMPARE(f.section, QString("Kelvor140_MRU"));
        f.calls.clear();
        f.logic->AdvPagerChange(pgKelvorIn);
        // A board page after pgKelvor140 keeps its recent list and lists its board files only,
        // with no store or switch.
        QCOMPARE(f.section, QString("Kelvor140_MRU"));
        QCOMPARE(f.calls, QStringList({"board2"}));

        f.logic->AdvPagerChange(pgSysSettings);
        f.calls.clear();
        f.logic->AdvPagerChange(pgKelvorOut);
        // Leaving pgSysSettings for a board page stores Sys_MRU and switches nothing, so the
        // section stays Sys_MRU.
        QCOMPARE(f.calls, QStringList({"board3", "store:Sys_MRU"}));
        QCOMPARE(f.section, QString("Sys_MRU"));
    }

    void sysSettingsPageRebuildsGrids()
    {
        Fixture f;
        f.logic->FormCreate();
        f.logic->AdvPagerChange(pgKelvor140);
        QVERIFY(!f.logic->controls().serialNumberVisible);
        f.calls.clear();
        f.logic->AdvPagerChange(pgSysSettings);
        // The grids are rebuilt before the old list is stored and the new one switched in.
        QCOMPARE(f.calls, QStringList({"parms", "names", "store:Kelvor140_MRU", "switch:Sys_MRU"}));
        QVERIFY(f.logic->controls().serialNumberVisible);
        QVERIFY(!f.logic->controls().pcbVersionVisible);
    }

    void mailPageFolder()
    {
        QTemporaryDir dir;
        const QString docs = dir.filePath("docs");
        const QString program = dir.filePath("program") + "/";
        QDir().mkpath(docs);
        QDir().mkpath(program);
        // With neither candidate folder present the program folder is the answer.
        QCOMPARE(TMainFrmLogic::MailPageFolder(false, {}, docs, program), program);
        QDir().mkpath(program + "H3300DAT");
        QCOMPARE(TMainFrmLogic::MailPageFolder(false, {}, docs, program), program + "H3300DAT");
        QDir().mkpath(docs + "/KelvorFirmwareManager");
        // The documents subfolder wins over the program's H3300DAT once both exist.
        QCOMPARE(TMainFrmLogic::MailPageFolder(false, {}, docs, program), docs + "/KelvorFirmwareManager");
        // With the stick flag set the answer is the stick root plus H3300DAT, though that folder
        // was never created.
        QCOMPARE(TMainFrmLogic::MailPageFolder(true, "/media/stick", docs, program), QString("/media/stick/H3300DAT"));
    }

    void closeAnswers()
    {
        Fixture f;
        f.logic->FormCreate();
        int saves = 0;
        bool released = false;
        f.logic->hooks.release = [&] { released = true; };
        // The hook reports the saved name through its reference argument; the confirmation message
        // shows it.
        f.logic->hooks.save = [&](QString& file) {
            ++saves;
            file = f.dir.filePath("crane.kvpf");
            return TMainFrmLogic::SaveOutcome::Saved;
        };
        f.edit();

        // Without a queued answer the fake returns Cancel, so the close is refused and nothing is
        // released.
        QVERIFY(!f.logic->FormClose()); // default answer: Cancel
        QCOMPARE(f.dialogs.shown.last().text, QString("Save File before Exit?\nCancel to Prevent Program Close"));
        QCOMPARE(f.dialogs.shown.last().defaultButton, Cancel);
        QVERIFY(!released);

        f.dialogs.setNextAnswer(No);
        // No closes without calling save, but still releases.
        QVERIFY(f.logic->FormClose());
        QCOMPARE(saves, 0);
        QVERIFY(released);

        f.dialogs.setNextAnswer(Yes);
        QVERIFY(f.logic->FormClose());
        QCOMPARE(saves, 1);
        // The confirmation lists the file name and then its folder, in native separators with a
        // trailing slash.
        QCOMPARE(f.dialogs.shown.last().text, "Crane Data File \n\rcrane.kvpf  \n\rNow Saved Into Directory\n\r" +
                                                  QDir::toNativeSeparators(f.dir.path() + "/"));
    }

    void closeKeepsWindowWhenSaveDoesNotHappen_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("cancelled") << int(TMainFrmLogic::SaveOutcome::Cancelled);
        QTest::newRow("failed") << int(TMainFrmLogic::SaveOutcome::Failed);
    }
    void closeKeepsWindowWhenSaveDoesNotHappen()
    {
        QFETCH(int, outcome);
        Fixture f;
        // The int from the data row is cast back to SaveOutcome; FormCreate is not needed for this
        // path.
        f.logic->hooks.save = [&](QString&) { return TMainFrmLogic::SaveOutcome(outcome); };
        f.edit();
        f.dialogs.setNextAnswer(Yes);
        QVERIFY(!f.logic->FormClose());
        // Only the save question was shown: a cancelled or failed save gets no confirmation.
        QCOMPARE(f.dialogs.shown.size(), 1);
    }

    void closeAsksOnlyAboutUnsavedChanges()
    {
        Fixture f;
        f.logic->FormCreate();
        bool released = false;
        f.logic->hooks.release = [&] { released = true; };
        // Right after FormCreate the setup counts as stored, so the close asks nothing.
        QVERIFY(f.logic->FormClose()); // right after start nothing is lost
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(released);

        f.edit();
        QVERIFY(!f.logic->FormClose());
        QCOMPARE(f.dialogs.shown.size(), 1);
        f.edit(QString()); // taken back: the setup is the stored one again
        QVERIFY(f.logic->FormClose());
        QCOMPARE(f.dialogs.shown.size(), 1);

        f.edit();
        // setupStored makes the current setup the reference, so the following close asks nothing.
        f.logic->setupStored(); // read or written
        QVERIFY(f.logic->FormClose());
        QCOMPARE(f.dialogs.shown.size(), 1);
    }

    void titleNamesTheFileAndItsChanges()
    {
        Fixture f;
        f.logic->FormCreate();
        // Without a file the title is the program name and the [*] modification marker.
        QCOMPARE(f.logic->controls().windowTitle, QString("KelvorFirmwareManager[*]"));
        f.logic->setCurrentSetupFile(f.dir.filePath("crane7.kvpf"));
        f.logic->setupStored();
        QCOMPARE(f.logic->controls().windowTitle, QString("crane7.kvpf[*] - KelvorFirmwareManager"));
        QVERIFY(!f.logic->controls().windowModified);
        f.edit();
        QVERIFY(f.logic->controls().windowModified);
        f.logic->setupStored();
        QVERIFY(!f.logic->controls().windowModified);
    }

    void closeDuringWorkAsksFirst()
    {
        Fixture f;
        f.logic->FormCreate();
        f.logic->setStatusPanel3("Up to date");
        f.edit();
        // Cancel (the default) keeps the window, and the status bar promises no close.
        QVERIFY(!f.logic->CloseAfterWorkClick());
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.logic->controls().statusPanel3, QString("Up to date"));

        f.dialogs.setNextAnswer(No);
        QVERIFY(f.logic->CloseAfterWorkClick());
        f.logic->setClosingStatus("Closing when the download ends...");
        // After the No answer and the closing status, a second click returns true without a new
        // dialog.
        QVERIFY(f.logic->CloseAfterWorkClick()); // a second click while waiting asks nothing
        QCOMPARE(f.dialogs.shown.size(), 2);
        // The work ended: the close comes without the question answered before.
        QVERIFY(f.logic->FormClose());
        QCOMPARE(f.dialogs.shown.size(), 2);
    }

    void closeGivenUpTakesTheClosingTextBack()
    {
        Fixture f;
        f.logic->FormCreate();
        f.logic->setStatusPanel3("Up to date");
        f.edit();
        f.dialogs.setNextAnswer(No);
        QVERIFY(f.logic->CloseAfterWorkClick());
        f.logic->setClosingStatus("Closing when the download ends...");
        // The data changed after the answer, so the earlier No no longer applies.
        f.edit("changed while waiting"); // the answer given was for other data
        QVERIFY(!f.logic->FormClose());  // asked again, Cancel
        QCOMPARE(f.dialogs.shown.size(), 2);
        // Refusing the close puts back the status text that stood before setClosingStatus.
        QCOMPARE(f.logic->controls().statusPanel3, QString("Up to date"));
    }

    void statusPanelShownWhole()
    {
        Fixture f;
        f.logic->FormCreate();
        // With an empty status panel the click shows no dialog.
        f.logic->StatusPanelClick(); // nothing to show
        QVERIFY(f.dialogs.shown.isEmpty());
        const QString text = "The stick /media/KELVOR cannot be ejected and was left mounted: a program holds a file";
        f.logic->setStatusPanel3(text);
        f.logic->StatusPanelClick();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.last().text, text);
    }

    void debugLoggingToggles()
    {
        Fixture f;
        f.logic->FormCreate();
        f.calls.clear();
        f.logic->DebugLoggingClick();
        QVERIFY(f.logic->DebugLog && f.logic->controls().debugLogChecked);
        // QString::arg on a bool prints 1 or 0, hence "log 1" when switching on and "log 0" when
        // off.
        QCOMPARE(f.calls, QStringList{"log 1 KelvorFirmWareManager.Log"});
        f.logic->DebugLoggingClick();
        QVERIFY(!f.logic->DebugLog && !f.logic->controls().debugLogChecked);
        QCOMPARE(f.calls, (QStringList{"log 1 KelvorFirmWareManager.Log", "log 0 KelvorFirmWareManager.Log"}));
    }
};

// Runs the slots as a test program without creating a GUI application.
QTEST_GUILESS_MAIN(TestTMainFrmLogic)
#include "TestTMainFrmLogic.moc"
