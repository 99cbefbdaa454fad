/*
 * Checks CloseAfterWork, which holds a request to close the window until some work ends: ask()
 * records the request for one kind of work and returns the status to show while waiting, and
 * ended() reports whether to close now and what status to show. Each test starts with a fresh
 * object and reports a work's end with two flags: whether it failed, and whether other work still
 * runs. The tests expect a close only after an unfailed end with nothing else running. A failure
 * keeps the window open and gives up the request.
 */
#include "app/CloseAfterWork.h"

#include <QTest>

using namespace kfm;
using Work = CloseAfterWork::Work;

class TestCloseAfterWork : public QObject
{
    Q_OBJECT

private slots:
    void closesWhenTheWorkEnds_data()
    {
        // The three rows share these columns: the status ask() returns, and the one ended()
        // returns when that work failed; aFailureKeepsTheWindowOpen reuses this table.
        QTest::addColumn<Work>("work");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("stayed");
        QTest::newRow("stick write") << Work::StickWrite << "Closing when the stick write ends..."
                                     << "Not closed: the stick write failed";
        QTest::newRow("mail") << Work::Mail << "Closing when the mail is sent..."
                              << "Not closed: the mail was not sent";
        QTest::newRow("download") << Work::Download << "Closing when the download ends..."
                                  << "Not closed: the download failed";
    }
    void closesWhenTheWorkEnds()
    {
        QFETCH(Work, work);
        QFETCH(QString, waiting);
        CloseAfterWork close;
        QCOMPARE(close.ask(work), waiting);
        QVERIFY(close.asked());
        // Second argument false: the work succeeded; third false: nothing else still runs, so the
        // close goes ahead with an empty status and the request is cleared.
        const CloseAfterWork::Next next = close.ended(work, false, false);
        QVERIFY(next.close);
        QCOMPARE(next.status, QString());
        QVERIFY(!close.asked());
    }

    void aFailureKeepsTheWindowOpen_data() { closesWhenTheWorkEnds_data(); }
    void aFailureKeepsTheWindowOpen()
    {
        QFETCH(Work, work);
        QFETCH(QString, stayed);
        CloseAfterWork close;
        close.ask(work);
        // Failure flag set: the window stays, and the status names the failed work.
        const CloseAfterWork::Next next = close.ended(work, true, false);
        QVERIFY(!next.close);
        QCOMPARE(next.status, stayed);
        // The close is given up: a later success of other work does not close the window unasked.
        QVERIFY(!close.asked());
        QVERIFY(!close.ended(Work::Download, false, false).close);
    }

    void workEndingUnaskedChangesNothing()
    {
        CloseAfterWork close;
        // No ask() came first, so even a failed end reports nothing: no close, empty status.
        const CloseAfterWork::Next next = close.ended(Work::StickWrite, true, false);
        QVERIFY(!next.close);
        QCOMPARE(next.status, QString());
    }

    // A mail still goes out when the stick write ends: the close waits for it as well.
    void waitsForAllWork()
    {
        CloseAfterWork close;
        close.ask(Work::StickWrite);
        // Third argument true: the mail still runs, so there is no close and no status, and the
        // request stays until the mail's own end closes the window.
        const CloseAfterWork::Next first = close.ended(Work::StickWrite, false, true);
        QVERIFY(!first.close);
        QCOMPARE(first.status, QString());
        QVERIFY(close.asked());
        QVERIFY(close.ended(Work::Mail, false, false).close);
    }
};

QTEST_GUILESS_MAIN(TestCloseAfterWork)
#include "TestCloseAfterWork.moc"
