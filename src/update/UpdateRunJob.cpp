#include "UpdateRunJob.h"

#include "UpdateArchive.h"
#include "UpdateDescription.h"
#include "UpdateInstall.h"
#include "UpdateTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryFile>

namespace kfm {

namespace {

const QString Cancelled = QStringLiteral("The update was cancelled; nothing was installed.");
const QString AnotherUpdate =
    QStringLiteral("Another update of this program folder is running; this one installed nothing.");

} // namespace

UpdateRunJob::UpdateRunJob(std::shared_ptr<UpdateTransport> transport, UpdateRunSettings settings)
    : m_transport(std::move(transport)), m_settings(std::move(settings))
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
    if (const QString refusal = description.verify(m_settings.trustedKey); !refusal.isEmpty())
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

    const QString folder =
        m_settings.downloadFolder.isEmpty() ? QDir::tempPath() : QDir(m_settings.downloadFolder).absolutePath();
    QTemporaryFile archive(QDir(folder).filePath(QStringLiteral("KelvorFirmwareManager-XXXXXX.download")));
    if (!archive.open())
        return fail(QStringLiteral("No temporary file for the download can be made in %1.")
                        .arg(QDir::toNativeSeparators(folder)));
    archive.close();
    if (!download(*package, archive.fileName()))
        return;
    unpackAndInstall(*package, archive.fileName(), offered);
}

bool UpdateRunJob::download(const UpdatePackage& package, const QString& path)
{
    status(QStringLiteral("Downloading %1 (%2 bytes)").arg(package.fileName).arg(package.size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("The download cannot be written to %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // Hashed as it streams in, so the file is never read a second time before it is checked.
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool writeFailed = false;
    const QString error = m_transport->fetch(
        m_settings.server, package.fileName,
        [&](const char* data, qsizetype size) {
            received += size;
            if (received > package.size)
                return false; // more than the publisher signed for: no point in taking the rest
            sha256.addData(QByteArrayView(data, size));
            writeFailed = file.write(data, size) != size;
            return !writeFailed;
        },
        events());
    file.close();
    const QString refused = QStringLiteral("The package %1 is refused and deleted: ").arg(package.fileName);
    if (cancelled())
        fail(Cancelled);
    else if (received > package.size)
        fail(refused +
             QStringLiteral("it is longer than the %1 bytes the signed description names.").arg(package.size));
    else if (writeFailed)
        fail(QStringLiteral("The download cannot be written to %1.").arg(QDir::toNativeSeparators(path)));
    else if (!error.isEmpty())
        fail(QStringLiteral("The package %1 could not be downloaded: %2").arg(package.fileName, error));
    else if (received != package.size)
        fail(refused +
             QStringLiteral("it has %1 bytes, the signed description names %2.").arg(received).arg(package.size));
    else if (sha256.result() != package.sha256)
        fail(refused + QStringLiteral("its SHA-256 differs from the one in the signed description."));
    else
        return true;
    return false;
}

void UpdateRunJob::unpackAndInstall(const UpdatePackage& package, const QString& archive, const ProgramVersion& version)
{
    status(QStringLiteral("The package %1 has the size and SHA-256 the publisher signed").arg(package.fileName));
    // Two updates of one folder would each move it aside and put their own in: one at a time, from
    // the staging folder to the swap. Held only while its run lives: no age makes it stale, a run
    // that died does (QLockFile asks whether the process that took it still runs).
    QLockFile lock(UpdateInstall::LockFile(m_settings.installFolder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return fail(lock.error() == QLockFile::LockFailedError
                        ? AnotherUpdate
                        : QStringLiteral("The lock file %1 cannot be made; nothing was installed.")
                              .arg(QDir::toNativeSeparators(lock.fileName())));
    // The run that held the lock may have installed this very version meanwhile.
    if (const auto installed = UpdateInstall::InstalledVersion(m_settings.installFolder);
        installed && *installed >= version) {
        m_result.outcome = UpdateOutcome::NoNewerVersion;
        m_result.message = QStringLiteral("Version %1 is the newest.").arg(installed->toString());
        return;
    }
    const QString staging = UpdateInstall::StagingFolder(m_settings.installFolder, version);
    // A run that ended half way left its staging folder: it is ours, and stale.
    if (QFileInfo(staging).isDir() && !QFileInfo(staging).isSymLink())
        QDir(staging).removeRecursively();
    status(QStringLiteral("Unpacking %1").arg(package.fileName));
    if (const QString problem = UpdateArchive::Check(archive); !problem.isEmpty())
        return fail(
            QStringLiteral("The package %1 is refused: %2; nothing was installed.").arg(package.fileName, problem));
    if (const QString problem = UpdateArchive::Unpack(archive, staging, [this] { return cancelled(); });
        !problem.isEmpty())
        return fail(cancelled() ? Cancelled
                                : QStringLiteral("The package %1 could not be unpacked: %2; nothing was installed.")
                                      .arg(package.fileName, problem));
    if (UpdateInstall::InstalledVersion(staging) != version) {
        QDir(staging).removeRecursively();
        return fail(QStringLiteral("The package %1 is refused: it does not hold version %2 (%3); nothing was "
                                   "installed.")
                        .arg(package.fileName, version.toString(), UpdateInstall::MarkerFile));
    }
    if (cancelled()) {
        QDir(staging).removeRecursively();
        return fail(Cancelled);
    }
    status(QStringLiteral("Installing version %1 into %2")
               .arg(version.toString(), QDir::toNativeSeparators(m_settings.installFolder)));
    if (const QString problem = UpdateInstall::Replace(m_settings.installFolder, staging); !problem.isEmpty()) {
        QDir(staging).removeRecursively();
        return fail(QStringLiteral("Version %1 could not be installed: %2.").arg(version.toString(), problem));
    }
    m_result.outcome = UpdateOutcome::Installed;
    m_result.message = QStringLiteral("Version %1 is installed; it runs from the next start.").arg(version.toString());
}

} // namespace kfm
