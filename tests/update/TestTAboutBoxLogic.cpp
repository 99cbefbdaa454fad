/*
 * Tests the about box's update check as a state machine driven by its timer, through VersionCheck.
 * VersionCheck bundles the box, an update transport, a worker runner, a clock, tInfo, the client
 * and panel 3's lines. From idle, the box either shows that updates were checked recently and
 * counts down to closing, or it probes the connection and then starts a run. The run stores the
 * check time and reports to panel 3. Work handed to the runner waits until finishAll, so a test
 * can act between a run's start and its end. The cases: labels tick by tick, the box closed early,
 * a failing start retried, log markers, the progress bar and an unreadable stored time.
 */
#include "VersionCheckFixture.h"
#include "shell/HandlerAbort.h"
#include "update/UpdateRunTexts.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// These are the expected labels and panel text, taken from the same texts the box shows.
const QString Recently = texts::UpdatesCheckedRecently;
const QString Checking = texts::CheckingPleaseWait;
const QString NoConnection = texts::NoWebConnectionBox;
const QString Refused = FakeUpdateTransport::Refused;

} // namespace

class TestTAboutBoxLogic : public QObject
{
    Q_OBJECT

private slots:
    void creation()
    {
        // Built with a check dated today: the box must start idle, with its timer running, a
        // countdown of 1 and version and build labels filled in.
        VersionCheck v(0);
        QCOMPARE(v.about.UpdateCheckState, usIdle);
        QCOMPARE(v.about.CloseCountdown, 1);
        QCOMPARE(v.about.UpdateLBL, QString());
        QCOMPARE(v.about.VersionLBL, "Version : " + QString::fromLatin1(FileVersion));
        QCOMPARE(v.about.DateLBL, QString::fromLatin1(BuildComments));
        QVERIFY(!v.about.progressVisible());
        QVERIFY(v.about.timerRunning());
    }

    // The box's label after each tick until the box has closed.
    void tickByTick_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("runStarted");
        QTest::newRow("checked today: closes after a second, no run")
            << 0 << false << true << QStringList{Recently, Recently} << false;
        QTest::newRow("checked yesterday: the run closes the box")
            << 1 << false << true << QStringList{Checking, Checking} << true;
        QTest::newRow("checked today, always check") << 0 << true << true << QStringList{Checking, Checking} << true;
        // -1 days stores no last check, which counts as not recent.
        QTest::newRow("never checked") << -1 << false << true << QStringList{Checking, Checking} << true;
        // The probe fails on the first tick. The notice then stays for five more ticks before the
        // box closes, and no run starts.
        QTest::newRow("no connection: two seconds of the notice")
            << 1 << false << false
            << QStringList{Checking, NoConnection, NoConnection, NoConnection, NoConnection, NoConnection} << false;
    }
    void tickByTick()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, always);
        QFETCH(bool, reachable);
        QFETCH(QStringList, labels);
        QFETCH(bool, runStarted);
        VersionCheck v(daysAgo, always, reachable);
        const QString before = v.lastCheck();
        QStringList seen;
        // The cap of 20 ticks stops a box that never closes from looping forever. Each tick's
        // label is recorded.
        for (int i = 0; i < 20 && v.about.shown(); ++i) {
            QVERIFY(v.about.timerRunning());
            v.tick();
            seen << v.about.UpdateLBL;
        }
        QCOMPARE(seen, labels);
        // Exactly one close request, whether the countdown or the run closed the box.
        QCOMPARE(v.closeRequests, 1);
        QVERIFY(!v.about.timerRunning());
        QCOMPARE(v.transport->fetched().contains(texts::UpdateDescriptionFile), runStarted);
        if (runStarted) {
            QVERIFY(v.about.progressVisible());
            // A run stores the fixture clock's day as the last check; without a run the stored
            // text is left as it was.
            QCOMPARE(LastVersionCheck::Read(v.lastCheck())->date(), v.clock.now().date());
        } else {
            QCOMPARE(v.lastCheck(), before);
        }
        // Only a stale or forced check probes the connection; a check from today sends no probe.
        QCOMPARE(v.transport->probes() > 0, daysAgo != 0 || always);
        // A reachable host leaves panel 3 either empty or ending with the no-new-version line.
        if (reachable)
            QCOMPARE(v.panel3.isEmpty() || v.panel3.endsWith(texts::NoNewVersionFound), true);
        else // the box's notice says nothing of why; panel 3 says it, and keeps it after the box closed
            QCOMPARE(v.panel3, QStringList{"No WebConnection: " + Refused});
    }

    void aSlowHostKeepsTheBoxWaitingWithoutBlocking()
    {
        VersionCheck v(1);
        v.about.TimerTimer(); // the probe is handed to the worker
        QCOMPARE(v.runner.pending.size(), 1);
        v.about.TimerTimer(); // not answered yet: nothing decided
        v.about.TimerTimer();
        QCOMPARE(v.about.UpdateCheckState, usDownloadUpdate);
        QCOMPARE(v.about.UpdateLBL, Checking);
        QCOMPARE(v.runner.pending.size(), 1); // still the one probe, not one per tick
        // Once the probe has answered, the next tick starts the run and moves on to waiting for
        // it.
        v.runner.finishAll();
        v.about.TimerTimer();
        QCOMPARE(v.about.UpdateCheckState, usWaitDownloadUpdate);
    }

    void theBoxClosedEarlyReportsInPanel3()
    {
        // No connection, and the user closes the box after the first tick. The failure goes to
        // panel 3 instead of the label, and no close is requested for a box already hidden.
        VersionCheck v(1, false, false);
        v.tick();
        QCOMPARE(v.about.UpdateLBL, Checking);
        v.about.setShown(false); // the user closed it
        v.tick();
        QCOMPARE(v.panel3, QStringList{"No WebConnection: " + Refused});
        QCOMPARE(v.about.UpdateLBL, Checking); // the box's label is left alone
        for (int i = 0; i < 4; ++i)
            v.tick();
        QCOMPARE(v.panel3, QStringList{"No WebConnection: " + Refused}); // it stays until the next status
        QVERIFY(!v.about.timerRunning());
        QCOMPARE(v.closeRequests, 0);
    }

    void theBoxClosedBeforeTheFirstTick()
    {
        VersionCheck v(1);
        // Hidden before any tick, the check still goes ahead and panel 3 shows that it is
        // checking.
        v.about.setShown(false);
        v.tick();
        QCOMPARE(v.panel3, QStringList{texts::CheckingForUpdates});
    }

    void runFinishedWhileNotShown_data()
    {
        QTest::addColumn<bool>("always");
        QTest::newRow("always check off: the recent-check countdown ends it") << false;
        QTest::newRow("always check on: the ticks wait and do nothing") << true;
    }
    void runFinishedWhileNotShown()
    {
        QFETCH(bool, always);
        VersionCheck v(1, always);
        v.tick();
        v.about.setShown(false);
        v.about.TimerTimer(); // starts the run; the worker has not finished it
        QCOMPARE(v.about.UpdateCheckState, usWaitDownloadUpdate);
        v.runner.finishAll();
        QVERIFY(v.about.timerRunning()); // the box was not shown: its timer goes on
        // When the run ends, panel 3 gets an empty line and then the no-new-version line.
        QCOMPARE(v.panel3, (QStringList{QString(), texts::NoNewVersionFound}));
        QCOMPARE(LastVersionCheck::Read(v.lastCheck())->date(), v.clock.now().date());
        for (int i = 0; i < 3; ++i)
            v.tick();
        // With always-check off, the check just stored is today's, so these ticks go idle and
        // clear panel 3. With it on, the state stays at waiting.
        if (always) {
            QVERIFY(v.about.timerRunning());
            QCOMPARE(v.about.UpdateCheckState, usWaitDownloadUpdate);
            QCOMPARE(v.panel3.last(), texts::NoNewVersionFound);
        } else {
            QVERIFY(!v.about.timerRunning());
            QCOMPARE(v.about.UpdateCheckState, usIdle);
            QCOMPARE(v.panel3.last(), QString());
        }
        QCOMPARE(v.closeRequests, 0);
        // One download of the description file: the waiting ticks start no second run.
        QCOMPARE(v.transport->fetched().count(texts::UpdateDescriptionFile), 1);
    }

    void aFailingStartIsRetriedAtTheNextTick()
    {
        VersionCheck v(1, true);
        v.client.logging = true;
        v.tick();                           // the connection test answers
        // While the menu's run is going, the box's own start throws HandlerAbort and the state
        // stays at usDownloadUpdate, so the next tick tries again. Each attempt logs the start
        // marker, but the wait marker is logged only once a start succeeds.
        QVERIFY(v.client.DoThreadUpdate()); // a run from the menu is going
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY_THROWS_EXCEPTION(HandlerAbort, v.about.TimerTimer());
            QCOMPARE(v.about.UpdateCheckState, usDownloadUpdate);
            QCOMPARE(v.logLines().count(texts::LogStartingThreadUpdate), attempt);
            QCOMPARE(v.logLines().count(texts::LogWaitDownloadConfirmation), 0);
        }
        v.about.setShown(false); // so the menu's run ending leaves the timer running
        // With the menu's run finished, the next tick starts the box's run.
        v.runner.finishAll();
        v.about.TimerTimer();
        QCOMPARE(v.about.UpdateCheckState, usWaitDownloadUpdate);
        QCOMPARE(v.logLines().count(texts::LogWaitDownloadConfirmation), 1);
    }

    void theLogHasTheMarkersInOrder()
    {
        VersionCheck v(1, false, false);
        v.client.logging = true;
        // Runs until the timer stops; without a connection only the end marker is logged.
        while (v.about.timerRunning())
            v.tick();
        QCOMPARE(v.logLines(), QStringList{texts::LogEndUpdate});

        VersionCheck run(1);
        run.client.logging = true;
        run.tick();
        run.tick();
        const QStringList lines = run.logLines();
        // The run's own lines come from its worker, after the tick that started it.
        QCOMPARE(lines.mid(0, 3), (QStringList{texts::LogStartingThreadUpdate, texts::LogWaitDownloadConfirmation,
                                               texts::run::Reading(texts::UpdateDescriptionFile)}));
        QCOMPARE(lines.last(), texts::run::Newest(QString::fromLatin1(FileVersion)));
        for (const QString& line : lines)
            QVERIFY2(!line.contains("kfm-account") && !line.contains("kfm-Pa55word"), qPrintable(line));
    }

    void statusEventsAdvanceTheBar()
    {
        VersionCheck v(1);
        v.tick();
        v.about.TimerTimer();
        QCOMPARE(v.about.progress(), 0);
        QVERIFY(v.about.progressVisible());
        int events = 0;
        // Counts each Status signal the run emits while the runner finishes its work.
        QObject::connect(&v.client, &WebUpdateClient::Status, [&events] { ++events; });
        v.runner.finishAll();
        QVERIFY(events >= 3);
        // Each status event moves the bar by 5, up to 100: three events give 15.
        QCOMPARE(v.about.progress(), std::min(100, 5 * events));
    }

    void anUnreadableLastCheckCountsAsNone()
    {
        VersionCheck v(0);
        // Text that cannot be read as a time replaces today's check. The box must treat it as no
        // check, start a run, and store a readable time for today.
        v.info.SetVariable(ivLASTVERSIONCHECK, QStringLiteral("13th of Brumaire"));
        v.tick();
        QCOMPARE(v.about.UpdateLBL, Checking);
        v.tick();
        QVERIFY(LastVersionCheck::Read(v.lastCheck()).has_value());
        QCOMPARE(LastVersionCheck::Read(v.lastCheck())->date(), v.clock.now().date());
    }
};

QTEST_GUILESS_MAIN(TestTAboutBoxLogic)
#include "TestTAboutBoxLogic.moc"
