#include "fakes/TestComposition.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"

#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

namespace {

// Where a window lands and stays is the window manager's to decide: this test runs the window under
// Xvfb and Openbox on a screen of 1280x672 (a 1920x1080 laptop at 150 %), both started here and ended
// with the test. Without them (or under Windows) it has nothing to run.
struct Desktop
{
    std::unique_ptr<QProcess> xvfb;
    std::unique_ptr<QProcess> openbox;
    QString skipReason;

    Desktop()
    {
#ifdef Q_OS_WIN
        skipReason = QStringLiteral("placement by an X window manager: not on Windows");
#else
        const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openboxProgram = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfbProgram.isEmpty() || openboxProgram.isEmpty()) {
            skipReason = QStringLiteral("Xvfb and openbox are not installed");
            return;
        }
        xvfb = std::make_unique<QProcess>();
        // -displayfd 1: Xvfb picks a free display and writes its number when it is ready.
        xvfb->start(xvfbProgram, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1280x672x24")});
        QByteArray number;
        for (int wait = 0; wait < 100 && !number.contains('\n'); ++wait)
            if (xvfb->waitForReadyRead(100))
                number += xvfb->readAllStandardOutput();
        if (!number.contains('\n')) {
            skipReason = QStringLiteral("Xvfb did not start");
            return;
        }
        qputenv("DISPLAY", ":" + number.trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // This desktop has no session bus; the one of the machine's session is not its own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        openbox = std::make_unique<QProcess>();
        openbox->start(openboxProgram, {});
        openbox->waitForStarted(5000);
        QTest::qWait(1000); // openbox takes the screen over
#endif
    }
    ~Desktop()
    {
        for (QProcess* process : {openbox.get(), xvfb.get()})
            if (process) {
                process->terminate();
                process->waitForFinished(5000);
            }
    }
};

Desktop* desktop = nullptr;

struct Program : TestComposition
{
    QString placesFile;
    WindowPlaces places{[this] { return std::make_unique<QSettings>(placesFile, QSettings::IniFormat); }};
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    explicit Program(const QString& file) : placesFile(file)
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->usePlaces(&places);
        frm->show();
    }
    bool openLinkWindow()
    {
        frm->activateWindow();
        if (!QTest::qWaitForWindowActive(frm.get()))
            return false;
        QTest::keyClick(frm.get(), Qt::Key_I, Qt::AltModifier);
        return QTest::qWaitFor([this] { return wiring->ioLink()->isVisible(); }) &&
               QTest::qWaitForWindowExposed(wiring->ioLink());
    }
};

} // namespace

class TestMainFrmUnderWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!desktop->skipReason.isEmpty())
            QSKIP(qPrintable(desktop->skipReason));
    }

    // On 1280x672 the designed size does not fit: the window fills the screen, whole, frame included.
    // The link window opens beside the names grid, and where the technician moves it, it opens again:
    // after Esc and Alt+I, and at the next start.
    void fitsTheLaptopAndTheLinkWindowStaysWhereItWasPut()
    {
        QTemporaryDir settings;
        const QString file = settings.filePath("places.ini");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect putAt;
        {
            Program p(file);
            QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
            QTRY_VERIFY(p.frm->isMaximized());
            QTRY_VERIFY(area.contains(p.frm->frameGeometry()));
            QVERIFY(p.openLinkWindow());
            TIOLinkFrm* link = p.wiring->ioLink();
            auto* names = p.frm->findChild<QTableView*>("IO_NamesSG");
            const QRect grid(names->mapToGlobal(QPoint(0, 0)), names->size());
            QTRY_VERIFY(area.contains(link->frameGeometry()));
            QVERIFY(!link->frameGeometry().intersects(grid));

            putAt = QRect(area.topLeft() + QPoint(40, 60), QSize(link->width() - 20, 400));
            link->setGeometry(putAt);
            QTRY_COMPARE(link->geometry(), putAt);
            QTest::keyClick(link->findChild<QTableView*>("IOLinkSG"), Qt::Key_Escape);
            QTRY_VERIFY(!link->isVisible());
            QVERIFY(p.openLinkWindow());
            QTRY_COMPARE(link->geometry(), putAt);
            p.dialogs.setNextAnswer(No);
            QVERIFY(p.frm->close());
        }
        Program p(file);
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        QVERIFY(p.openLinkWindow());
        QTRY_COMPARE(p.wiring->ioLink()->geometry(), putAt);
    }
};

int main(int argc, char** argv)
{
    Desktop screen; // before the application connects to a display
    desktop = &screen;
    KfmApplication app(argc, argv);
    TestMainFrmUnderWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMainFrmUnderWindowManager.moc"
