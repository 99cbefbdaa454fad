#include "UpdateRunJob.h"

#include "UpdateDescription.h"
#include "UpdateInstall.h"
#include "UpdateTexts.h"
#include "shell/FileWrite.h"
#include "shell/ProcessLock.h"
#include "shell/StreamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

namespace kfm {

namespace {

const QString Cancelled = QStringLiteral("The update was cancelled; nothing was installed.");
const QString AnotherUpdate =
    QStringLiteral("Another update of this program folder is running; this one installed nothing.");

} // namespace

UpdateRunJob::UpdateRunJob(std::shared_ptr<UpdateTransport> transport, std::shared_ptr<const UpdatePackageTools> tools,
                           UpdateRunSettings settings)
    : m_transport(std::move(transport)), m_tools(std::move(tools)), m_settings(std::move(settings))
{}

QString UpdateRunJob::ThisPlatform()
{
#if defined(Q_OS_WIN)
    const QString system = QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    const QString system = QStringLiteral("linux");
#else
    const QString system = QSysInfo::productType();
#endif
    return system + QLatin1Char('-') + QSysInfo::buildCpuArchitecture();
}

void UpdateRunJob::status(const QString& line) const
{
    if (m_status)
        m_status(line);
}

void UpdateRunJob::fail(const QString& message)
{
    m_result.outcome = UpdateOutcome::Failed;
    m_result.message = message;
}

UpdateTransport::Events UpdateRunJob::events() const
{
    UpdateTransport::Events events;
    events.status = [this](const QString& line) { status(line); };
    events.cancelled = [this] { return cancelled(); };
    return events;
}

void UpdateRunJob::run()
{
    step();
    if (!m_result.message.isEmpty())
        status(m_result.message);
}

void UpdateRunJob::step()
{
    const UpdateServer& server = m_settings.server;
    if (!m_settings.setupProblem.isEmpty())
        return fail(QStringLiteral("The deployment file is not understood: %1.").arg(m_settings.setupProblem));
    if (server.host.isEmpty())
        return fail(QStringLiteral("No update server is set: [Update] Host is missing in the deployment file."));
    if (!m_transport)
        return fail(QStringLiteral("This program was built without an update transport."));

    status(QStringLiteral("Reading %1 from the update server").arg(texts::UpdateDescriptionFile));
    QByteArray text;
    const QString fetchError = m_transport->fetch(
        server, texts::UpdateDescriptionFile,
        [&text](const char* data, qsizetype size) {
            text.append(data, size);
            return text.size() <= UpdateDescription::MaxBytes;
        },
        events());
    if (cancelled())
        return fail(Cancelled);
    if (text.size() > UpdateDescription::MaxBytes)
        return fail(QStringLiteral("The update description is longer than %1 bytes.").arg(UpdateDescription::MaxBytes));
    if (!fetchError.isEmpty())
        return fail(QStringLiteral("The update description could not be read: %1").arg(fetchError));

    const UpdateDescription::Parsed parsed = UpdateDescription::Parse(text);
    if (!parsed.error.isEmpty())
        return fail(QStringLiteral("The update description is not understood: %1.").arg(parsed.error));
    const UpdateDescription& description = parsed.description;
    if (!m_tools)
        return fail(QStringLiteral("This program was built without the checks of an update's signature and package."));
    if (const QString refusal = description.verify(m_settings.trustedKey, *m_tools); !refusal.isEmpty())
        return fail(QStringLiteral("The update is refused: %1.").arg(refusal));
    const ProgramVersion offered = description.version;
    m_result.version = offered.toString();
    status(
        QStringLiteral("The update description is signed by the publisher and names version %1").arg(m_result.version));

    // An update installed by this session and not yet started counts as here already.
    ProgramVersion current = m_settings.running;
    if (const auto installed = UpdateInstall::InstalledVersion(m_settings.installFolder); installed)
        current = std::max(current, *installed);
    if (offered <= current) {
        // A run stopped after its switch left its download and unpacked files: they go now, not only
        // at the window's next start. An install that goes on tidies under its own lock.
        if (m_settings.install && UpdateInstall::NotReplaceable(m_settings.installFolder).isEmpty()) {
            ProcessLock lock(UpdateInstall::LockFile(m_settings.installFolder));
            if (lock.tryLock() == ProcessLock::State::Held)
                UpdateInstall::Tidy(m_settings.installFolder);
        }
        m_result.outcome = UpdateOutcome::NoNewerVersion;
        m_result.message =
            offered == current
                ? QStringLiteral("Version %1 is the newest.").arg(current.toString())
                : QStringLiteral("Version %1 on the server is older than version %2 here; no downgrade is installed.")
                      .arg(m_result.version, current.toString());
        return;
    }
    const UpdatePackage* package = description.package(m_settings.platform);
    if (!package)
        return fail(QStringLiteral("Version %1 has no package for %2.").arg(m_result.version, m_settings.platform));
    const QString notReplaceable = UpdateInstall::NotReplaceable(m_settings.installFolder);
    if (!m_settings.install || !notReplaceable.isEmpty()) {
        if (!notReplaceable.isEmpty())
            status(QStringLiteral("Not installed here: %1").arg(notReplaceable));
        m_result.outcome = UpdateOutcome::Available;
        m_result.message = QStringLiteral("Version %1 is available.").arg(m_result.version);
        return;
    }

    install(*package, offered);
}

void UpdateRunJob::install(const UpdatePackage& package, const ProgramVersion& version)
{
    const QString folder = m_settings.installFolder;
    // Two updates of one install would each download, unpack and switch: one at a time, from the
    // download to the switch. The system holds the lock for this process only, so a run that died
    // never blocks the next one.
    ProcessLock lock(UpdateInstall::LockFile(folder));
    switch (lock.tryLock()) {
    case ProcessLock::State::Held:
        break;
    case ProcessLock::State::Taken:
        return fail(lock.holder().isEmpty() ? AnotherUpdate
                                            : QStringLiteral("Another update of this program folder is running (%1); "
                                                             "this one installed nothing.")
                                                  .arg(lock.holder()));
    case ProcessLock::State::Failed:
        return fail(QStringLiteral("The lock file %1 cannot be locked (%2); nothing was installed. If no other "
                                   "update of this program folder runs, delete that file and try again.")
                        .arg(QDir::toNativeSeparators(lock.fileName()), lock.error()));
    }
    // What a run that died left half way goes, and so do versions nothing runs from any more.
    UpdateInstall::Tidy(folder);
    // The run that held the lock may have installed this very version meanwhile.
    if (const auto installed = UpdateInstall::InstalledVersion(folder); installed && *installed >= version) {
        m_result.outcome = UpdateOutcome::NoNewerVersion;
        m_result.message = QStringLiteral("Version %1 is the newest.").arg(installed->toString());
        return;
    }
    const QString archive = UpdateInstall::DownloadFile(folder, version);
    const QString staging = UpdateInstall::StagingFolder(folder, version);
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(archive);
        if (QFileInfo(staging).isDir())
            QDir(staging).removeRecursively();
    });
    if (!download(package, archive))
        return;
    unpackAndSwitch(package, archive, staging, version);
}

bool UpdateRunJob::download(const UpdatePackage& package, const QString& path)
{
    status(QStringLiteral("Downloading %1 (%2 bytes)").arg(package.fileName).arg(package.size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(QStringLiteral("The download cannot be written to %1 (%2).")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    qint64 received = 0;
    StreamedFile streamed(file, package.size);
    QString writeError;
    const QString error = m_transport->fetch(
        m_settings.server, package.fileName,
        [&](const char* data, qsizetype size) {
            received += size;
            if (received > package.size)
                return false; // more than the publisher signed for: no point in taking the rest
            writeError = streamed.add(QByteArrayView(data, size));
            return writeError.isEmpty();
        },
        events());
    if (writeError.isEmpty() && error.isEmpty() && !cancelled() && received == package.size) {
        writeError = streamed.finish();
        if (writeError.isEmpty())
            writeError = SyncToDevice(file);
    }
    file.close();
    const QString refused = QStringLiteral("The package %1 is refused and deleted: ").arg(package.fileName);
    if (cancelled())
        fail(Cancelled);
    else if (received > package.size)
        fail(refused +
             QStringLiteral("it is longer than the %1 bytes the signed description names.").arg(package.size));
    else if (!writeError.isEmpty())
        fail(QStringLiteral("The download cannot be written to %1 (%2).")
                 .arg(QDir::toNativeSeparators(path), writeError));
    else if (!error.isEmpty())
        fail(QStringLiteral("The package %1 could not be downloaded: %2").arg(package.fileName, error));
    else if (received != package.size)
        fail(refused +
             QStringLiteral("it has %1 bytes, the signed description names %2.").arg(received).arg(package.size));
    else if (m_tools->fileSha256(path) != package.sha256) // what is unpacked is what the disk holds, not what came
        fail(refused + QStringLiteral("its SHA-256 differs from the one in the signed description."));
    else
        return true;
    return false;
}

void UpdateRunJob::unpackAndSwitch(const UpdatePackage& package, const QString& archive, const QString& staging,
                                   const ProgramVersion& version)
{
    status(QStringLiteral("The package %1 has the size and SHA-256 the publisher signed").arg(package.fileName));
    status(QStringLiteral("Unpacking %1").arg(package.fileName));
    if (const QString problem = m_tools->checkArchive(archive); !problem.isEmpty())
        return fail(
            QStringLiteral("The package %1 is refused: %2; nothing was installed.").arg(package.fileName, problem));
    if (const QString problem = m_tools->unpackArchive(archive, staging, [this] { return cancelled(); });
        !problem.isEmpty())
        return fail(cancelled() ? Cancelled
                                : QStringLiteral("The package %1 could not be unpacked: %2; nothing was installed.")
                                      .arg(package.fileName, problem));
    if (const QString problem = UpdateInstall::PackageProblem(staging, version); !problem.isEmpty())
        return fail(QStringLiteral("The package %1 is refused: it does not hold version %2 (%3); nothing was "
                                   "installed.")
                        .arg(package.fileName, version.toString(), problem));
    if (cancelled())
        return fail(Cancelled);
    status(QStringLiteral("Installing version %1 into %2")
               .arg(version.toString(), QDir::toNativeSeparators(m_settings.installFolder)));
    if (const QString problem = UpdateInstall::Switch(m_settings.installFolder, staging, version); !problem.isEmpty())
        return fail(QStringLiteral("Version %1 could not be installed: %2.").arg(version.toString(), problem));
    m_result.outcome = UpdateOutcome::Installed;
    m_result.message = QStringLiteral("Version %1 is installed; it runs from the next start.").arg(version.toString());
}

} // namespace kfm
