#include "gui/shell/BehindFirstWindow.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace kfm;

// Start-up work made behind the first window: after the window is on the screen, before the
// deadline's first tick, or when asked; never twice.
class TestBehindFirstWindow : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceTheWindowIsOnTheScreen()
    {
        QWidget window;
        QTimer deadline;
        int runs = 0;
        bool exposedFirst = false;
        BehindFirstWindow work(window, deadline, [&] {
            ++runs;
            exposedFirst = window.windowHandle() && window.windowHandle()->isExposed();
        });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0); // nothing shown yet
        window.show();
        QTRY_COMPARE(runs, 1);
        QVERIFY(exposedFirst);
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        work.run();
        QCOMPARE(runs, 1);
    }

    // A window the system never shows does not hold the work back past the deadline's first tick,
    // and the tick comes after the work.
    void runsBeforeTheDeadlinesFirstTick()
    {
        QWidget window;
        QTimer deadline;
        deadline.setInterval(20);
        QStringList order;
        BehindFirstWindow work(window, deadline, [&] { order << "work"; });
        connect(&deadline, &QTimer::timeout, this, [&] { order << "tick"; });
        deadline.start();
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QStringList{"work", "tick", "tick"}));
    }

    void runsWhenAskedAndOnlyOnce()
    {
        QWidget window;
        QTimer deadline;
        int runs = 0;
        BehindFirstWindow work(window, deadline, [&] { ++runs; });
        work.run();
        work.run();
        QCOMPARE(runs, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        deadline.start(10);
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestBehindFirstWindow)
#include "TestBehindFirstWindow.moc"
