/*
 * Runs the update client's two jobs, the connection test and the update run, through the runner
 * and keeps their answers for the window. Each job's work runs wherever the runner puts it, and
 * only its done step writes the answer into the client's members. A shared Expected carries the
 * probe's answer from work to done, while the run's own result comes from the job. Texts from the
 * transport and the run pass through clean() before they reach the log, the Status signal, the
 * connection error or the result message. m_job both refuses a second run and is what cancel()
 * reaches.
 */
#include "WebUpdateClient.h"

#include "UpdateTexts.h"
#include "shell/Clock.h"
#include "shell/WithoutSecrets.h"

#include <QDir>
#include <QFile>

namespace kfm {

WebUpdateClient::WebUpdateClient(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void WebUpdateClient::run(std::function<void()> work, std::function<void()> done)
{
    // Without a runner both steps run on the calling thread in order, so the done step, and for a
    // run ThreadUpdateDone, finish before probeConnection or DoThreadUpdate returns.
    if (runner) {
        runner(std::move(work), std::move(done));
    } else {
        work();
        done();
    }
}

QString WebUpdateClient::clean(const QString& text) const
{
    // Uses the password and user name of the settings at the time of the call.
    return WithoutSecrets(text, {m_settings.server.password}, {m_settings.server.userName});
}

QString WebUpdateClient::logPath() const
{
    return QDir(logFolder).filePath(logFileName);
}

void WebUpdateClient::AddToLog(const QString& text)
{
    if (logFileName.isEmpty() || logFolder.isEmpty())
        return;
    // The folder is made if it is missing; if the file cannot be opened the entry is dropped
    // without a word.
    QDir().mkpath(logFolder);
    QFile log(logPath());
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    // One entry, one line: a server's reply cannot start a line of its own in the log.
    QString line = clean(text);
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Each entry is the clock's time, two spaces and the cleaned text, written as UTF-8.
    log.write(
        (m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + line + '\n').toUtf8());
}

void WebUpdateClient::probeConnection()
{
    // Only a running probe blocks a new one; a finished one can be repeated and its answer is
    // replaced.
    if (m_probe == Probe::Running)
        return;
    // Without a transport or a host the test fails at once, and the runner is never called.
    if (!m_transport || m_settings.server.host.isEmpty()) {
        m_probe = Probe::Unreachable;
        m_connectionError = texts::NoUpdateServer;
        return;
    }
    m_probe = Probe::Running;
    auto reached = std::make_shared<Expected<>>();
    // The transport pointer and the server are copied into the work, so the work never reads the
    // client's members from the worker.
    run([reached, transport = m_transport, server = m_settings.server] { *reached = transport->reachable(server); },
        [this, reached] {
            m_connectionError = *reached ? QString() : clean(reached->error());
            m_probe = *reached ? Probe::Reachable : Probe::Unreachable;
        });
}

bool WebUpdateClient::DoThreadUpdate()
{
    // One run at a time: m_job is set until the done step resets it.
    if (m_job)
        return false;
    auto job = std::make_shared<UpdateRunJob>(m_transport, m_tools, m_settings);
    // Lines from a worker are queued to this client's thread, in the order they came; run in place,
    // they are delivered at once.
    job->setStatus(
        [this](const QString& line) { QMetaObject::invokeMethod(this, [this, line] { statusFromRun(line); }); });
    // Set before the work starts, so running() is true and cancel() reaches the job while it
    // works.
    m_job = job;
    run([job] { job->run(); },
        [this, job] {
            m_result = job->result();
            m_result.message = clean(m_result.message);
            m_job.reset();
            emit ThreadUpdateDone();
        });
    return true;
}

void WebUpdateClient::statusFromRun(const QString& text)
{
    const QString line = clean(text);
    if (logging)
        AddToLog(line);
    emit Status(line);
}

void WebUpdateClient::cancel()
{
    if (m_job)
        m_job->cancel();
}

} // namespace kfm
