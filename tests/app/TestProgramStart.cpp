#include <QProcess>
#include <QTest>

// The program itself, started as a user would start it.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplayItSaysSoAndFails()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows always has a display to open the window on");
#endif
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(KFM_PROGRAM_PATH, {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("no display to open a window on"));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
