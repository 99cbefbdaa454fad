#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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

    // The desktop starts the program with the setup file a technician double-clicked: it opens as
    // File Open opens it, which keeps its folder as the next browse folder at once (the recent list
    // is kept when the program closes).
    void aSetupFileGivenIsOpened()
    {
#ifdef Q_OS_WIN
        QSKIP("the recent list lives in the user's registry; the Windows install test opens a file by its type");
#endif
        QTemporaryDir dir;
        const QString file = dir.filePath("crane7.kvpf");
        QVERIFY(QFile::copy(QString(qgetenv("KFM_TEST_DATA")) + "/CliSetupUtf8.kvpf", file));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QVERIFY(QDir().mkpath(dir.filePath("runtime")));
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(KFM_PROGRAM_PATH, {"crane7.kvpf"});
        QVERIFY(program.waitForStarted(30000));
        const QString settings = dir.filePath("config/Kelvor/KelvorFirmwareManager.conf");
        const QDeadlineTimer deadline(60000);
        const QByteArray folder = "Browse%20Path=" + QDir(dir.path()).canonicalPath().toUtf8() + "/\n";
        bool opened = false;
        while (!opened && !deadline.hasExpired() && program.state() == QProcess::Running) {
            QThread::msleep(200);
            QFile conf(settings);
            opened = conf.open(QIODevice::ReadOnly) && conf.readAll().contains(folder);
        }
        program.kill();
        program.waitForFinished(10000);
        QVERIFY2(opened, "the file given was not opened within a minute");
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
