#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>

namespace kfm::test {

// One run of the real kelvor-fwm executable.
struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

inline CliRun RunProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                         const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
#ifdef Q_OS_WIN
    // A console program's text output ends its lines in CR LF on Windows; the lines are what count.
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
#endif
    return run;
}

inline CliRun RunFwm(const QStringList& arguments, const QString& workingFolder = {},
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return RunProgram(QStringLiteral(KFM_FWM_PATH), arguments, workingFolder, environment);
}

// A run whose arguments are raw bytes, which a QStringList cannot carry: the shell builds each one
// from octal escapes and starts kelvor-fwm with them.
inline CliRun RunFwmRaw(const QList<QByteArray>& arguments, const QString& workingFolder)
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
        QString octal;
        for (const char byte : argument)
            octal += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
    }
    return RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(KFM_FWM_PATH)},
                      workingFolder, QProcessEnvironment::systemEnvironment());
}

// Every folder and file under `root` with the bytes of each file, to show that nothing was written.
inline QMap<QString, QByteArray> FolderSnapshot(const QString& root)
{
    QMap<QString, QByteArray> snapshot;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray content = QByteArrayLiteral("<folder>");
        if (it.fileInfo().isFile()) {
            QFile file(path);
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
        }
        snapshot.insert(base.relativeFilePath(path), content);
    }
    return snapshot;
}

inline bool SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

inline QString DataFile(const QString& name)
{
    return qEnvironmentVariable("KFM_TEST_DATA") + QLatin1Char('/') + name;
}

} // namespace kfm::test
