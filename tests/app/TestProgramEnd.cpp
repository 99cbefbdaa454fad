#include "peers/ClosedPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The program itself, closed as a user closes it, ends: no worker it started keeps its process alive
// (and with it the single-instance lock) after the window has gone.
class TestProgramEnd : public QObject
{
    Q_OBJECT

#ifdef Q_OS_WIN
    // A visible top-level window of `process` whose title starts with `title`, other than `other`.
    static HWND WindowOf(DWORD process, const QString& title, HWND other)
    {
        struct Search
        {
            DWORD process;
            std::wstring title;
            HWND other;
            HWND found = nullptr;
        } search{process, title.toStdWString(), other};
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto* s = reinterpret_cast<Search*>(context);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t text[256] = {};
                GetWindowTextW(window, text, 256);
                if (owner == s->process && window != s->other && IsWindowVisible(window) &&
                    std::wstring(text).rfind(s->title, 0) == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static HWND WaitForWindow(DWORD process, const QString& title, int ms, HWND other = nullptr)
    {
        const QDeadlineTimer deadline(ms);
        HWND window = nullptr;
        while (!(window = WindowOf(process, title, other)) && !deadline.hasExpired())
            QThread::msleep(50);
        return window;
    }
#endif

private slots:
    void itEndsWithItsWindowAfterAStartupCheck()
    {
#ifndef Q_OS_WIN
        QSKIP("closes the window through Windows' own messages; on Linux test_closewhilebusy shows the "
              "workers ended and joined when the window goes");
#else
        // It writes the program's settings and deployment file: only in the throwaway wine prefix of
        // scripts/test-windows.sh.
        if (qEnvironmentVariable("KFM_SCRATCH_REGISTRY") != "1")
            QSKIP("KFM_SCRATCH_REGISTRY=1 is not set; this test would change the user's settings");
        const QString deployFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                   "/Kelvor/KelvorFirmwareManager-deploy.ini";
        QVERIFY2(!QFile::exists(deployFile), "a deployment file is in the way");
        QVERIFY(QDir().mkpath(QFileInfo(deployFile).path()));
        {
            QSettings deploy(deployFile, QSettings::IniFormat);
            deploy.setValue("Update/Host", "127.0.0.1");
            deploy.setValue("Update/Port", kfm::test::ClosedPort());
        }
        const auto removeDeployFile = qScopeGuard([&] { QFile::remove(deployFile); });
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Kelvor", "KelvorFirmwareManager");
        settings.setValue("Always WebUpdate on Startup", 1);
        settings.sync();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM"); // the system's own windows, which another program can close
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(KFM_PROGRAM_PATH, {"-platform", "windows"});
        QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
        const auto killLeftOver = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(10000);
        });
        const DWORD process = DWORD(program.processId());

        // The check runs behind the about box, finds no server and the box closes: the main window.
        const HWND mainWindow = WaitForWindow(process, "KelvorFirmwareManager", 60000);
        QVERIFY2(mainWindow, "the main window did not appear within a minute");
        // Nothing was changed since the start: the close asks nothing, and the program ends.
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
        QElapsedTimer sinceClosed;
        sinceClosed.start();
        const bool ended = program.waitForFinished(5000);
        const qint64 ms = sinceClosed.elapsed();
        qInfo("the process ended %lld ms after its window was closed", ms);
        QVERIFY2(ended, "the process lives on 5 s after its window was closed");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
#endif
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "TestProgramEnd.moc"
