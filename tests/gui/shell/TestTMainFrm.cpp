/*
 * Qt tests for the main window, driven through its logic object. Each test builds a Window, which
 * assembles fake dialogs, test settings, a fake clock, the info store and the logic in member
 * order, and runs FormCreate before any test touches the form. The tests cover the layout after
 * creation, status panel 3 with text wider than the window, page switching through the tabs, and
 * closing with unsaved edits or a running write. They also cover the debug logging entry and the
 * application's handling of exceptions thrown from event handlers. main builds a KfmApplication
 * instead of using QTEST_MAIN, so the last test can read the application's dropped error count.
 */
#include "app/TMainFrmLogic.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/TMainFrm.h"
#include "shell/tInfo.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <stdexcept>

using namespace kfm;
using namespace kfm::test;

class TestTMainFrm : public QObject
{
    Q_OBJECT

    struct Window
    {
        QTemporaryDir dir;
        FakeDialogs dialogs;
        TestSettings settings;
        FakeClock clock;
        // Members are built in declaration order: the dir, fakes and info exist before the logic
        // that takes them, and the logic exists before the form that takes the logic.
        tInfo info{dialogs, settings.opener()};
        // Every folder points into the temporary dir, with the catalogue under cat/.
        TMainFrmLogic logic{
            info, dialogs, clock,
            MainFrmEnvironment{dir.path(), dir.path(), dir.path() + "/", dir.filePath("cat/"), "pc", {}}};
        TMainFrm frm{logic};
        Window()
        {
            // Set before FormCreate so that creation uses this path.
            info.RegPath = "\\software\\Kelvor\\KelvorFirmwareManager";
            logic.FormCreate();
        }
    };

private slots:
    // A refusal can be far longer than the window is wide: the panel stays inside the window, shows
    // the start with "…", and its tooltip and a click show the whole text.
    void longStatusTextIsReadableWhole()
    {
        Window w;
        w.frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.frm));
        // The 160 'x' characters make the text far wider than the 988-pixel window.
        const QString whole = "Update check failed: The package " + QString(160, u'x') +
                              ".tar.gz is refused and nothing was installed. End of the reason.";
        w.logic.setStatusPanel3(whole);
        QLabel* panel = w.frm.findChild<QLabel*>("StatusPanel3");
        QTRY_VERIFY(panel->isVisible());
        // Lets the label lay itself out and elide before its geometry and shown text are read.
        QApplication::processEvents();
        QCOMPARE(w.frm.size(), QSize(988, 655));
        const QRect inWindow(panel->mapTo(&w.frm, QPoint(0, 0)), panel->size());
        QVERIFY2(w.frm.rect().contains(inWindow), qPrintable(QString::number(inWindow.right())));
        QCOMPARE(panel->text(), whole);
        QCOMPARE(panel->toolTip(), whole);
        // text and toolTip keep the whole string; only the shownText property holds the elided
        // form, which ends in the ellipsis.
        QCOMPARE(panel->property("shownText").toString().right(1), QString(u'…'));
        // A click near the left edge must be enough to bring up the tooltip with the whole text.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, panel->height() / 2));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), whole);

        w.logic.setStatusPanel3("No New Version Found"); // a short text is shown as it is
        QApplication::processEvents();
        QCOMPARE(panel->property("shownText").toString(), QString("No New Version Found"));
    }

    void layoutAfterCreation()
    {
        Window w;
        QCOMPARE(w.frm.size(), QSize(988, 655));
        QTabWidget* pager = w.frm.findChild<QTabWidget*>("AdvPager");
        QCOMPARE(pager->count(), 6);
        const QStringList captions = {"System Settings", "Kelvor-140 Options", "Kelvor-180 Options",
                                      "Kelvor-In",       "Kelvor-Out",         "eMail Files"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(pager->tabText(i), captions.at(i));
        // The Kelvor-180 page exists as a tab but is hidden after creation.
        QVERIFY(!pager->isTabVisible(pgKelvor180));
        QCOMPARE(pager->currentIndex(), int(pgSysSettings));
        QTabWidget* ribbon = w.frm.findChild<QTabWidget*>("AdvToolBarPager1");
        QCOMPARE(ribbon->tabText(ribbon->currentIndex()), QString("Tools"));
        QVERIFY(!w.frm.findChild<QPushButton*>("USBWriteGB")->isEnabled());
        QCOMPARE(w.frm.findChild<QToolButton*>("FileSaveGMB")->text(), QString("File Save"));
        QCOMPARE(w.frm.findChild<QLabel*>("StatusPanel0")->width(), 180);
        QVERIFY(w.frm.findChild<QLabel*>("StatusPanel1")->text().startsWith("Ver: "));
        QVERIFY(!w.frm.findChild<QAction*>("DebugLoggingMNU")->isChecked());
    }

    void pageTabDrivesLogic()
    {
        Window w;
        w.frm.show();
        // Switching tabs must reach the logic; the eMail page shows its send group disabled, and
        // going back to system settings hides the group again.
        w.frm.AdvPager->setCurrentIndex(pgEMail);
        QCOMPARE(w.logic.activePage(), pgEMail);
        QVERIFY(w.frm.SendMailGB->isVisibleTo(&w.frm));
        QVERIFY(!w.frm.SendMailGB->isEnabled());
        w.frm.AdvPager->setCurrentIndex(pgSysSettings);
        QVERIFY(!w.frm.SendMailGB->isVisibleTo(&w.frm));
        QVERIFY(w.frm.SerialNumberEDT->isVisibleTo(&w.frm));
    }

    void closeCancelledKeepsWindowOpen()
    {
        Window w;
        w.frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.frm));
        // The edit plus setupEdited marks the data unsaved. With no answer queued, the question
        // keeps the window open; after No is queued, the close goes through.
        w.logic.data.ParmSettings[tmdSystemName].ParmValue = "Crane 7"; // unsaved: the close asks
        w.logic.setupEdited();
        QVERIFY(!w.frm.close());
        QVERIFY(w.frm.isVisible());
        w.dialogs.setNextAnswer(No);
        QVERIFY(w.frm.close());
    }

    void closeWaitsForARunningWrite()
    {
        Window w;
        w.frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.frm));
        bool writing = true;
        // While busy returns true, the close is refused before any question is asked, so
        // dialogs.shown stays empty even though an answer is queued.
        w.frm.busy = [&] { return writing; };
        w.dialogs.setNextAnswer(No);
        QVERIFY(!w.frm.close());
        QVERIFY(w.dialogs.shown.isEmpty()); // not even asked while the stick is being written
        writing = false;
        QVERIFY(w.frm.close());
    }

    void debugLoggingEntryToggles()
    {
        Window w;
        QList<bool> switched;
        // Records each state the entry switches the update log to; the second argument is ignored.
        w.logic.hooks.switchUpdateLog = [&switched](bool on, const QString&) { switched << on; };
        QAction* entry = w.frm.findChild<QAction*>("DebugLoggingMNU");
        entry->trigger();
        QVERIFY(entry->isChecked());
        entry->trigger();
        QVERIFY(!entry->isChecked());
        QCOMPARE(switched, (QList<bool>{true, false}));
    }

    void errorInHandlerEndsOnlyThatHandler()
    {
        // Needs the KfmApplication that main below creates.
        auto* app = qobject_cast<KfmApplication*>(qApp);
        QVERIFY(app);
        int before = 0;
        int after = 0;
        int next = 0;
        // Each handler throws partway. The application must catch the exception, count it and keep
        // delivering queued events.
        const auto handler = [&] {
            ++before;
            throw std::runtime_error("cut off file");
            ++after; // never reached
        };
        QTimer::singleShot(0, handler);
        QTimer::singleShot(0, handler);
        QTimer::singleShot(0, [&] { ++next; });
        // The third zero timer is queued after both throwing ones, so once next is 1 both handlers
        // have run.
        QTRY_COMPARE(next, 1);
        QCOMPARE(before, 2);
        QCOMPARE(after, 0);
        QCOMPARE(app->droppedErrors(), 2);
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestTMainFrm test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestTMainFrm.moc"
