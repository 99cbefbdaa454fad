#pragma once

#include "PeerPaths.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#ifndef KFM_PEER_BRIDGE
#error                                                                                                                 \
    "KFM_PEER_BRIDGE must name tests/peers/stdio_bridge.py: call one of the kfm_use_..._peer() functions of tests/peers"
#endif

namespace kfm::test {

// A Linux peer of this folder, run for one test: its stdout (one JSON object per line) read as it
// comes, lines written to its stdin, ended when this object goes. On Linux a plain QProcess. Under
// wine, which starts a Linux program for a Windows one but passes it neither pipes nor a process
// handle, the peer runs behind tests/peers/stdio_bridge.py, which carries its stdin and stdout
// through files of a folder of this object's.
class PeerProcess final
{
public:
    PeerProcess() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // `program` is a Linux path; `arguments` hold Linux paths (PeerPath) where they name files.
    void start(const QString& program, const QStringList& arguments)
    {
#ifdef Q_OS_WIN
        const QStringList line =
            QStringList{PeerProgram(KFM_PEER_PYTHON), KFM_PEER_BRIDGE, PeerPath(m_channel.path()), program} + arguments;
        std::wstring commandLine = CommandLine(line).toStdWString();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        m_running = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &process);
        if (!m_running)
            m_error = QString("the peer could not be started (error %1)").arg(GetLastError());
        // A Linux program has no Windows process: nothing to wait on or close but what may be there.
        if (process.hThread)
            CloseHandle(process.hThread);
        if (process.hProcess)
            CloseHandle(process.hProcess);
#else
        m_process.start(program, arguments);
#endif
    }

    bool running()
    {
#ifdef Q_OS_WIN
        return m_running && !QFile::exists(m_channel.filePath("exited"));
#else
        return m_process.state() != QProcess::NotRunning;
#endif
    }

    // What the peer printed since the last call, waiting up to `ms` for the first of it.
    QByteArray read(int ms)
    {
#ifdef Q_OS_WIN
        const QDeadlineTimer deadline(std::max(ms, 0));
        QByteArray data;
        for (;;) {
            QFile events(m_channel.filePath("events"));
            if (events.open(QIODevice::ReadOnly) && events.seek(m_read))
                data = events.readAll();
            if (!data.isEmpty() || deadline.hasExpired() || !running())
                break;
            QThread::msleep(10);
        }
        m_read += data.size();
        return data;
#else
        if (ms > 0)
            m_process.waitForReadyRead(ms);
        while (m_process.waitForReadyRead(0)) {
        }
        return m_process.readAllStandardOutput();
#endif
    }

    bool write(const QByteArray& line)
    {
#ifdef Q_OS_WIN
        QFile commands(m_channel.filePath("commands"));
        return commands.open(QIODevice::Append) && commands.write(line) == line.size() && commands.flush();
#else
        return m_process.write(line) == line.size() && m_process.waitForBytesWritten(10000);
#endif
    }

    // Waits up to `ms` for the peer to end by itself: its exit code, or -1 when it did not end then.
    int waitForExit(int ms)
    {
#ifdef Q_OS_WIN
        const QDeadlineTimer deadline(ms);
        while (running() && !deadline.hasExpired())
            QThread::msleep(10);
        QFile exited(m_channel.filePath("exited"));
        bool read = false;
        const int code = exited.open(QIODevice::ReadOnly) ? exited.readAll().trimmed().toInt(&read) : -1;
        return read ? code : -1;
#else
        if (!m_process.waitForFinished(ms) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
#endif
    }

    QString errorString() const
    {
#ifdef Q_OS_WIN
        return m_error;
#else
        return m_process.errorString();
#endif
    }

private:
    void stop()
    {
#ifdef Q_OS_WIN
        if (!m_running)
            return;
        QFile(m_channel.filePath("stop")).open(QIODevice::WriteOnly);
        const QDeadlineTimer deadline(10000);
        while (running() && !deadline.hasExpired())
            QThread::msleep(10);
#else
        m_process.kill();
        m_process.waitForFinished(5000);
#endif
    }

#ifdef Q_OS_WIN
    // The Windows command line that hands `arguments` over as they are.
    static QString CommandLine(const QStringList& arguments)
    {
        QStringList quoted;
        for (const QString& argument : arguments) {
            QString text = "\"";
            int backslashes = 0;
            for (const QChar c : argument) {
                if (c == '\\') {
                    ++backslashes;
                    continue;
                }
                // Backslashes before a quote are doubled, and the quote escaped.
                text += QString(c == '"' ? backslashes * 2 + 1 : backslashes, '\\') + c;
                backslashes = 0;
            }
            quoted << text + QString(backslashes * 2, '\\') + '"';
        }
        return quoted.join(' ');
    }

    QTemporaryDir m_channel;
    qint64 m_read = 0;
    bool m_running = false;
    QString m_error;
#endif
    QProcess m_process;
};

// Whether the peers' python has `modules` (as an import statement names them).
inline bool PeerPythonImports(const QString& modules)
{
    PeerProcess probe;
    probe.start(KFM_PEER_PYTHON, {"-c", "import " + modules});
    return probe.waitForExit(15000) == 0;
}

} // namespace kfm::test
