#pragma once

#include "ProgramVersion.h"
#include "UpdateDescription.h"
#include "UpdatePackageTools.h"
#include "UpdateServer.h"
#include "UpdateTransport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace kfm {

struct UpdateRunSettings
{
    UpdateServer server;
    QByteArray trustedKey;  // the publisher's public key
    QString setupProblem;   // a deployment setting that could not be understood: the run fails with it
    ProgramVersion running; // the version of this program
    QString platform;       // which package of a release is ours
    QString installFolder;  // the install an update puts a new version into
    bool install = true;    // false: check only and say which version is available
};

enum class UpdateOutcome {
    NoNewerVersion, // the server's version is this one or older
    Available,      // a newer version, signed by the publisher, that is not installed here
    Installed,      // a newer version, verified and put in place of the program folder
    Failed,         // no verdict: the server, the description or the package failed
};

struct UpdateRunResult
{
    UpdateOutcome outcome = UpdateOutcome::Failed;
    QString version; // the server's version once the description was verified
    QString message; // what happened, as a plain sentence

    bool newVersionAvailable() const
    {
        return outcome == UpdateOutcome::Available || outcome == UpdateOutcome::Installed;
    }
};

// One update run: read the signed description, verify it, and when it names a newer version,
// download the package into the install, verify its size and SHA-256, unpack it there and make its
// version the current one. Nothing unverified is ever unpacked, and a refusal leaves nothing behind. Tests run it
// in place; the window runs it on a worker, so the status callback is called on that worker.
class UpdateRunJob final
{
public:
    UpdateRunJob(std::shared_ptr<UpdateTransport> transport, std::shared_ptr<const UpdatePackageTools> tools,
                 UpdateRunSettings settings);

    void setStatus(std::function<void(const QString& line)> status) { m_status = std::move(status); }
    // May be called from any thread; the run ends at its next chance and installs nothing.
    void cancel() { m_cancelled = true; }
    void run();

    const UpdateRunResult& result() const { return m_result; }

    // The platform name of the packages this build takes ("linux-x86_64").
    static QString ThisPlatform();

private:
    void step();
    void fail(const QString& message);
    void status(const QString& line) const;
    bool cancelled() const { return m_cancelled.load(); }
    UpdateTransport::Events events() const;
    void install(const UpdatePackage& package, const ProgramVersion& version);
    bool download(const UpdatePackage& package, const QString& path);
    void unpackAndSwitch(const UpdatePackage& package, const QString& archive, const QString& staging,
                         const ProgramVersion& version);

    std::shared_ptr<UpdateTransport> m_transport;
    std::shared_ptr<const UpdatePackageTools> m_tools;
    UpdateRunSettings m_settings;
    std::function<void(const QString&)> m_status;
    std::atomic<bool> m_cancelled{false};
    UpdateRunResult m_result;
};

} // namespace kfm
