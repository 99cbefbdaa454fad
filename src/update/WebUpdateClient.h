#pragma once

#include "UpdateRunJob.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kfm {

class Clock;

// The update client `WebUpdate1`: the operations and events the version check uses. Its work (the
// connection test, the update run) goes through the runner, which the window points at a worker;
// events come back on the thread the client lives on, in the order they happened.
class WebUpdateClient final : public QObject
{
    Q_OBJECT

public:
    // Runs `work`, then `done` on the client's thread; empty: both in place.
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;

    explicit WebUpdateClient(const Clock& clock, QObject* parent = nullptr);

    Runner runner;
    void setTransport(std::shared_ptr<UpdateTransport> transport) { m_transport = std::move(transport); }
    void setPackageTools(std::shared_ptr<const UpdatePackageTools> tools) { m_tools = std::move(tools); }
    void setSettings(UpdateRunSettings settings) { m_settings = std::move(settings); }
    const UpdateRunSettings& settings() const { return m_settings; }

    // The log: "KelvorFirmWareManager.Log" in the program's data folder, one line per entry.
    bool logging = false;
    QString logFileName;
    QString logFolder;
    QString logPath() const;
    void AddToLog(const QString& text);

    // Starts a connection test unless one runs; Connected() holds its answer once it is known.
    void probeConnection();
    bool connectionKnown() const { return m_probe == Probe::Reachable || m_probe == Probe::Unreachable; }
    bool Connected() const { return m_probe == Probe::Reachable; }
    // Why the last connection test failed, as the transport said it.
    const QString& connectionError() const { return m_connectionError; }

    // Starts an update run; false when it cannot start (one is running already).
    bool DoThreadUpdate();
    bool running() const { return m_job != nullptr; }
    bool NewVersionAvailable() const { return m_result.newVersionAvailable(); }
    const UpdateRunResult& lastResult() const { return m_result; }
    // Asks a running update to end; it reports its end as any other.
    void cancel();

signals:
    void Status(const QString& text);
    void ThreadUpdateDone();

private:
    enum class Probe { None, Running, Reachable, Unreachable };

    void run(std::function<void()> work, std::function<void()> done);
    void statusFromRun(const QString& text);
    QString clean(const QString& text) const;

    const Clock& m_clock;
    std::shared_ptr<UpdateTransport> m_transport;
    std::shared_ptr<const UpdatePackageTools> m_tools;
    UpdateRunSettings m_settings;
    std::shared_ptr<UpdateRunJob> m_job;
    UpdateRunResult m_result;
    Probe m_probe = Probe::None;
    QString m_connectionError;
};

} // namespace kfm
