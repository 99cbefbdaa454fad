/*
 * Tests the update-check commands through a VersionCheck fixture: a check started by hand, the
 * outcome text that ends up in panel 3 along with whether the last-check time is stored, and the
 * always-check-on-startup toggle with its effect on logging. Each test builds a VersionCheck,
 * drives it through its commands, clock, ticks and runner, and then reads back the panel 3 texts,
 * the stored variables and the log lines.
 */
#include "VersionCheckFixture.h"
#include "shell/HandlerAbort.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestUpdateCheckCommands : public QObject
{
    Q_OBJECT

private slots:
    void checkForUpdatesRunsWhateverTheLastCheck()
    {
        VersionCheck v(0);
        v.about.setShown(false);
        // The click starts a run even though the about box is hidden, so a check by hand does not
        // wait for any earlier check time.
        v.commands.CheckVersionClick();
        QCOMPARE(v.panel3, QStringList{texts::CheckingForUpdates});
        QVERIFY_THROWS_EXCEPTION(HandlerAbort, v.commands.CheckVersionClick()); // one run at a time
        v.runner.finishAll();
        // Panel 3 keeps every text it was given, in order, so the whole sequence is compared and
        // not just the final message.
        QCOMPARE(v.panel3, (QStringList{texts::CheckingForUpdates, texts::CheckingForUpdates, QString(),
                                        texts::NoNewVersionFound}));
    }

    void outcomeInPanel3_data()
    {
        QTest::addColumn<QString>("server"); // the version the server offers; empty: no description
        QTest::addColumn<QString>("panel3"); // the last text of panel 3
        // True when a finished run writes a new last-check time; a failed run must leave the old
        // one in place.
        QTest::addColumn<bool>("lastCheckStored");
        const QString running = QString::fromLatin1(FileVersion);
        QTest::newRow("same version") << running << texts::NoNewVersionFound << true;
        QTest::newRow("older version") << "0.1" << texts::NoNewVersionFound << true;
        QTest::newRow("newer, this folder is not replaceable") << "99.0" << texts::VersionAvailable("99.0.0.0") << true;
        QTest::newRow("the server has no description")
            << ""
            << texts::UpdateFailed("The update description could not be read: The file KelvorFirmWareManager.INF "
                                   "is not on the server.")
            << false;
    }
    void outcomeInPanel3()
    {
        QFETCH(QString, server);
        QFETCH(QString, panel3);
        QFETCH(bool, lastCheckStored);
        VersionCheck v(3);
        const QString before = v.lastCheck();
        // The description file is first set empty; a row with a server version then replaces it,
        // and the no-description row sets an error on the transport instead.
        v.transport->setFile(texts::UpdateDescriptionFile, {});
        if (!server.isEmpty())
            v.transport->setFile(texts::UpdateDescriptionFile,
                                 v.publisher.describe(Version(server.toLatin1().constData()),
                                                      {{"linux-x86_64", "p.tar.gz", 10, QByteArray(32, '\0')}}));
        else
            v.transport->setError(QStringLiteral("The file KelvorFirmWareManager.INF is not on the server."));
        // The clock moves one hour ahead so that a stored last check can be told apart from the
        // time before the run.
        v.clock.advanceMs(3600 * 1000);
        v.tick();
        v.tick();
        QCOMPARE(v.closeRequests, 1); // the run's end closes the box
        QCOMPARE(v.panel3.last(), panel3);
        // The stored text is compared with the clock's time after the run, which is the time the
        // run ended.
        if (lastCheckStored)
            QCOMPARE(v.lastCheck(), LastVersionCheck::Text(v.clock.now())); // when the run ended
        else
            QCOMPARE(v.lastCheck(), before);
    }

    void alwaysCheckOnStartup()
    {
        VersionCheck v(1);
        // Web-update logging is switched on in the stored settings so that the test can later show
        // the toggle leaves this setting alone.
        v.info.SetVariable(ivLOGWEBUPDATE, true);
        QList<bool> marks;
        QObject::connect(&v.commands, &UpdateCheckCommands::alwaysCheckChanged, [&marks](bool m) { marks << m; });
        v.client.logging = true;

        // The first click turns the option on, stores it, and keeps the client's logging as it
        // was.
        v.commands.AlwaysCheckVersiononStartupClick();
        QVERIFY(v.commands.alwaysCheckChecked());
        QCOMPARE(v.info.ReturnVariable(ivWEBUPDATEALWAYS).toBool(), true);
        QVERIFY(v.client.logging);

        v.tick();
        v.about.TimerTimer(); // the run starts and is logged
        const qsizetype logged = v.logLines().size();
        QCOMPARE(logged, 2);
        // Turning the option off while a run is under way stops the client's logging at once, but
        // the stored logging setting stays true.
        v.commands.AlwaysCheckVersiononStartupClick();
        QVERIFY(!v.commands.alwaysCheckChecked());
        QCOMPARE(v.info.ReturnVariable(ivWEBUPDATEALWAYS).toBool(), false);
        QVERIFY(!v.client.logging);
        v.runner.finishAll(); // the rest of the run writes nothing to the log
        QCOMPARE(v.logLines().size(), logged);
        QCOMPARE(v.info.ReturnVariable(ivLOGWEBUPDATE).toBool(), true);
        // The signal fires once per click, carrying the new state.
        QCOMPARE(marks, (QList<bool>{true, false}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheckCommands)
#include "TestUpdateCheckCommands.moc"
