/*
 * Starts the built program as a separate process and checks it from outside: without a display it
 * fails with exit code 1 and a message, a setup file named on its command line is opened, also
 * when handed to an instance that already runs, and an idle window maps no network or update
 * library. The Linux runs point the config, data and runtime folders into a temporary folder and
 * use the offscreen platform, so the user's settings stay untouched. The settings file written
 * there shows that the window came up and, through its browse path, which file it opened.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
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
        // With none of these three set, the program has no display to use.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(KFM_PROGRAM_PATH, {});
        // The program must end by itself within 30 s, normally, with code 1 and its message on
        // standard error.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("no display to open a window on"));
    }

    // The desktop starts the program with the setup file a technician double-clicked: it opens as
    // File Open opens it, which keeps its folder as the next browse folder at once (the recent list
    // is kept when the program closes).
    void aSetupFileGivenIsOpened_data()
    {
        QTest::addColumn<bool>("running"); // the file goes to an instance that runs already
        QTest::newRow("first start") << false;
        QTest::newRow("second start") << true;
    }
    void aSetupFileGivenIsOpened()
    {
#ifdef Q_OS_WIN
        QSKIP("the program's settings live in the user's registry; the Windows install test opens a file by its type");
#endif
        QFETCH(bool, running);
        QTemporaryDir dir;
        // The file lies in a folder of its own, so the browse path it sets can be told apart from
        // any other folder.
        QVERIFY(QDir().mkpath(dir.filePath("mail")));
        const QString file = dir.filePath("mail/crane7.kvpf");
        // A copy of the test data's UTF-8 setup file under a new name.
        QVERIFY(QFile::copy(QString(qgetenv("KFM_TEST_DATA")) + "/CliSetupUtf8.kvpf", file));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QVERIFY(QDir().mkpath(dir.filePath("runtime")));
        // The runtime folder is limited to its owner, as Qt requires of XDG_RUNTIME_DIR.
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString settings = dir.filePath("config/Kelvor/KelvorFirmwareManager.conf");
        // The settings file stores the browse path under a key whose space is written as %20, with
        // a trailing slash; the canonical path matters where the temporary folder lies behind a
        // symbolic link.
        const auto browsePathIs = [&](const QString& folder) {
            QFile conf(settings);
            return conf.open(QIODevice::ReadOnly) &&
                   conf.readAll().contains("Browse%20Path=" + QDir(folder).canonicalPath().toUtf8() + "/\n");
        };
        // Polls every 200 ms for up to a minute, giving up early if the program ends; the last
        // check decides the result.
        const auto waitFor = [](const std::function<bool()>& condition, QProcess& program) {
            const QDeadlineTimer deadline(60000);
            while (!condition() && !deadline.hasExpired() && program.state() == QProcess::Running)
                QThread::msleep(200);
            return condition();
        };

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.filePath("mail"));
        // First start: the file name is relative to the working folder; second start: the first
        // instance starts with no file.
        program.start(KFM_PROGRAM_PATH, running ? QStringList{} : QStringList{"crane7.kvpf"});
        QVERIFY(program.waitForStarted(30000));
        const auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(10000);
        });
        if (running) {
            // The settings file appearing shows the first instance is up before the second one
            // starts.
            QVERIFY2(waitFor([&] { return QFile::exists(settings); }, program), "the program did not start");
            QProcess second;
            second.setProcessEnvironment(env);
            second.setWorkingDirectory(dir.filePath("mail"));
            second.start(KFM_PROGRAM_PATH, {"crane7.kvpf"});
            QVERIFY(second.waitForFinished(30000));
            QCOMPARE(second.exitCode(), 0); // handed over: no "Program already running"
        }
        // Whichever start carried the file, the instance still running must store the mail folder
        // as its browse path.
        QVERIFY2(waitFor([&] { return browsePathIs(dir.filePath("mail")); }, program),
                 "the file given was not opened within a minute");
        // Opening the file did not end the program.
        QCOMPARE(program.state(), QProcess::Running);
    }

    // The network, the update's signature and its archives come with the network module at the first
    // command that needs them: an idle window maps none of their libraries.
    void idleItMapsNoNetworkOrUpdateLibrary()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads the program's mapped libraries from /proc, which only Linux has");
#endif
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QVERIFY(QDir().mkpath(dir.filePath("runtime")));
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(KFM_PROGRAM_PATH, {});
        QVERIFY(program.waitForStarted(30000));
        const auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(10000);
        });
        // Its settings are written once the window is up.
        const QString settings = dir.filePath("config/Kelvor/KelvorFirmwareManager.conf");
        const QDeadlineTimer deadline(60000);
        // The same wait as above: up to a minute, given up if the program ends.
        while (!QFile::exists(settings) && !deadline.hasExpired() && program.state() == QProcess::Running)
            QThread::msleep(200);
        QVERIFY2(QFile::exists(settings), "the window did not come up within a minute");
        // /proc/<pid>/maps lists every file mapped into the process, shared libraries included.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Widgets")); // what it does map is listed
        // A substring match, so any version or path of each library counts.
        for (const char* library : {"libsodium", "libarchive", "libcrypto", "libcurl", "kelvor-firmware-manager-net"})
            QVERIFY2(!mapped.contains(library), library);
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
