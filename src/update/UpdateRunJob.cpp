/*
 * Carries one update run from its settings to a verdict in m_result. step checks the settings,
 * fetches the description through the transport under a size cap, then parses it, verifies it with
 * the package tools and compares the offered version with the running or already installed one.
 * Only a newer package for this platform, in a replaceable install, goes on to install. install
 * takes the install's process lock and hands on to download (size and SHA-256 checks), then to
 * unpackAndSwitch. Every refusal goes through fail, and run repeats the final message as a last
 * status line; cancellation is one atomic flag polled between steps and by the transport and
 * unpacker.
 */
#include "UpdateRunJob.h"

#include "UpdateDescription.h"
#include "UpdateInstall.h"
#include "UpdateRunTexts.h"
#include "UpdateTexts.h"
#include "shell/DownloadSink.h"
#include "shell/FileWrite.h"
#include "shell/ProcessLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <optional>

namespace kfm {

namespace T = texts::run;

UpdateRunJob::UpdateRunJob(std::shared_ptr<UpdateTransport> transport, std::shared_ptr<const UpdatePackageTools> tools,
                           UpdateRunSettings settings)
    : m_transport(std::move(transport)), m_tools(std::move(tools)), m_settings(std::move(settings))
{}

// Windows and Linux get fixed lowercase names, other systems Qt's product type. The architecture
// is the build's, not the machine's, so a 64-bit x86 Linux build gives "linux-x86_64" even when
// run elsewhere.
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

// Lines are dropped when no callback was set; the callback runs on whichever thread called run.
void UpdateRunJob::status(const QString& line) const
{
    if (m_status)
        m_status(line);
}

// Sets only outcome and message, so a version already recorded by step stays in the failed result.
void UpdateRunJob::fail(const QString& message)
{
    m_result.outcome = UpdateOutcome::Failed;
    m_result.message = message;
}

// Both lambdas capture this, so the returned Events must not be used after the job is gone; the
// transport sends status lines and polls the cancel flag through them.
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
    // The final message, success or failure, follows any lines step sent; a result without a
    // message adds no line.
    if (!m_result.message.isEmpty())
        status(m_result.message);
}

void UpdateRunJob::step()
{
    const UpdateServer& server = m_settings.server;
    // A setup problem is reported before anything else, even when the host or transport is also
    // missing, since the settings that caused it cannot be trusted.
    if (!m_settings.setupProblem.isEmpty())
        return fail(T::SetupNotUnderstood(m_settings.setupProblem));
    if (server.host.isEmpty())
        return fail(T::NoServer);
    if (!m_transport)
        return fail(T::NoTransport);

    status(T::Reading(texts::UpdateDescriptionFile));
    QByteArray text;
    // The callback appends each chunk and returns false once the text passes MaxBytes, so the
    // transport stops early; the text can then exceed the limit by up to one chunk.
    const Expected<> fetched = m_transport->fetch(
        server, texts::UpdateDescriptionFile,
        [&text](const char* data, qsizetype size) {
            text.append(data, size);
            return text.size() <= UpdateDescription::MaxBytes;
        },
        events());
    // Cancel and overlength are judged before the fetch result, because either can make the fetch
    // itself report an error; this way the message names the real cause.
    if (cancelled())
        return fail(T::Cancelled);
    if (text.size() > UpdateDescription::MaxBytes)
        return fail(T::DescriptionTooLong(UpdateDescription::MaxBytes));
    if (!fetched)
        return fail(T::DescriptionNotRead(fetched.error()));

    const UpdateDescription::Parsed parsed = UpdateDescription::Parse(text);
    if (!parsed.error.isEmpty())
        return fail(T::DescriptionNotUnderstood(parsed.error));
    const UpdateDescription& description = parsed.description;
    // The tools are needed only from here on, so a build without them still reports a missing
    // server or an unreadable description first.
    if (!m_tools)
        return fail(T::NoPackageTools);
    if (const Expected<> verified = description.verify(m_settings.trustedKey, *m_tools); !verified)
        return fail(T::Refused(verified.error()));
    const ProgramVersion offered = description.version;
    // Recorded before any version comparison, so NoNewerVersion, Available, Installed and later
    // failures all carry the offered version.
    m_result.version = offered.toString();
    status(T::Signed(m_result.version));

    // An update installed by this session and not yet started counts as here already.
    ProgramVersion current = m_settings.running;
    // A version installed earlier and not yet started raises the baseline: running 1.2 with 1.3
    // installed and 1.3 offered gives NoNewerVersion with "Version 1.3 is the newest."
    if (const auto installed = UpdateInstall::InstalledVersion(m_settings.installFolder); installed)
        current = std::max(current, *installed);
    if (offered <= current) {
        // A run stopped after its switch left its download and unpacked files: they go now, not only
        // at the window's next start. An install that goes on tidies under its own lock.
        if (m_settings.install && UpdateInstall::Replaceable(m_settings.installFolder)) {
            // Tidying happens only for an install run in a replaceable install, and only if the
            // lock is free; a held lock means another run is active and will tidy for itself.
            ProcessLock lock(UpdateInstall::LockFile(m_settings.installFolder));
            if (lock.tryLock() == ProcessLock::State::Held)
                UpdateInstall::Tidy(m_settings.installFolder);
        }
        m_result.outcome = UpdateOutcome::NoNewerVersion;
        // Equal versions give Newest; an older offer gives NoDowngrade naming both versions.
        m_result.message = offered == current ? T::Newest(current.toString())
                                              : T::NoDowngrade(m_result.version, current.toString());
        return;
    }
    // The platform lookup comes after the comparison, so a release lacking our platform counts as
    // a failure only when it would be newer.
    const UpdatePackage* package = description.package(m_settings.platform);
    if (!package)
        return fail(T::NoPackageFor(m_result.version, m_settings.platform));
    const Expected<> replaceable = UpdateInstall::Replaceable(m_settings.installFolder);
    // Check-only runs and installs that cannot be replaced both end as Available; only the latter
    // adds a status line with the reason.
    if (!m_settings.install || !replaceable) {
        if (!replaceable)
            status(T::NotInstalledHere(replaceable.error()));
        m_result.outcome = UpdateOutcome::Available;
        m_result.message = T::Available(m_result.version);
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
    // The lock lives until install returns, covering download, unpack and switch. cleanUp is
    // declared after it and so destroyed first, so leftover files go while the lock is still held.
    switch (lock.tryLock()) {
    case ProcessLock::State::Held:
        break;
    case ProcessLock::State::Taken:
        // An empty holder means the lock gave no name for the other run, so the generic text is
        // used.
        return fail(lock.holder().isEmpty() ? T::AnotherUpdate : T::AnotherUpdateBy(lock.holder()));
    case ProcessLock::State::Failed:
        return fail(T::LockFailed(QDir::toNativeSeparators(lock.fileName()), lock.error()));
    }
    // What a run that died left half way goes, and so do versions nothing runs from any more.
    UpdateInstall::Tidy(folder);
    // The run that held the lock may have installed this very version meanwhile.
    if (const auto installed = UpdateInstall::InstalledVersion(folder); installed && *installed >= version) {
        // The lock may have been waited out by a run that installed this or a newer version; then
        // nothing is downloaded.
        m_result.outcome = UpdateOutcome::NoNewerVersion;
        m_result.message = T::Newest(installed->toString());
        return;
    }
    // Both paths depend on the version, so Tidy and later runs can tell a leftover download or
    // staging folder from the current one.
    const QString archive = UpdateInstall::DownloadFile(folder, version);
    const QString staging = UpdateInstall::StagingFolder(folder, version);
    // Runs on every return, success included: the archive is always removed, and the staging
    // folder is removed only if Switch did not take it away. This is the deletion the refusal
    // texts announce.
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
    status(T::Downloading(package.fileName, package.size));
    // Truncate discards bytes of an earlier, interrupted download at the same path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(T::CannotWriteDownload(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    // The sink knows the signed size, so it can refuse a package that is longer than announced
    // while it is still arriving.
    DownloadSink sink(file, package.size);
    std::optional<DownloadRefusal> refusal;
    const Expected<> fetched = m_transport->fetch(
        m_settings.server, package.fileName,
        [&](const char* data, qsizetype size) {
            // A refusal is kept, and returning false asks the transport to stop sending.
            auto taken = sink.add(QByteArrayView(data, size));
            if (!taken)
                refusal = std::move(taken).error(); // no point in taking the rest
            return taken.has_value();
        },
        events());
    // Any refusal other than overlength is a failed write, and it counts as such.
    QString writeError = refusal && !refusal->tooLong ? refusal->reason : QString();
    // finish and the sync to the device run only when everything arrived cleanly and exactly at
    // the signed size; a sync failure counts as a write error.
    if (!refusal && fetched && !cancelled() && sink.received() == package.size) {
        writeError = ErrorText(sink.finish());
        if (writeError.isEmpty())
            writeError = ErrorText(SyncToDevice(file));
    }
    // Closed before hashing, so fileSha256 reads what the disk holds after the sync.
    file.close();
    const QString refused = T::PackageRefusedAndDeleted(package.fileName);
    // One verdict, in priority order: cancel, then overlength, write error, transport error, size
    // mismatch, hash. For example, a cancel that also broke the fetch reports only Cancelled.
    if (cancelled())
        fail(T::Cancelled);
    else if (refusal && refusal->tooLong)
        fail(refused + T::LongerThanSigned(package.size));
    else if (!writeError.isEmpty())
        fail(T::CannotWriteDownload(QDir::toNativeSeparators(path), writeError));
    else if (!fetched)
        fail(T::NotDownloaded(package.fileName, fetched.error()));
    else if (sink.received() != package.size)
        fail(refused + T::OtherSizeThanSigned(sink.received(), package.size));
    else if (m_tools->fileSha256(path) != package.sha256) // what is unpacked is what the disk holds, not what came
        fail(refused + T::ShaDiffers);
    else
        return true;
    return false;
}

void UpdateRunJob::unpackAndSwitch(const UpdatePackage& package, const QString& archive, const QString& staging,
                                   const ProgramVersion& version)
{
    // Reaching here means size and hash matched, hence the first line.
    status(T::AsSigned(package.fileName));
    status(T::Unpacking(package.fileName));
    // The archive is checked as a whole before anything is written into the staging folder.
    if (const Expected<> checked = m_tools->checkArchive(archive); !checked)
        return fail(T::PackageRefused(package.fileName, checked.error()));
    // A failure during a cancel is reported as Cancelled, not as an unpack error.
    if (const Expected<> unpacked = m_tools->unpackArchive(archive, staging, [this] { return cancelled(); }); !unpacked)
        return fail(cancelled() ? T::Cancelled : T::NotUnpacked(package.fileName, unpacked.error()));
    // Makes sure the unpacked files really hold the signed version before they can become current.
    if (const Expected<> whole = UpdateInstall::CheckPackage(staging, version); !whole)
        return fail(T::WrongVersionInPackage(package.fileName, version.toString(), whole.error()));
    // The last point where a cancel stops the run; once Switch starts it runs to its end.
    if (cancelled())
        return fail(T::Cancelled);
    status(T::Installing(version.toString(), QDir::toNativeSeparators(m_settings.installFolder)));
    if (const Expected<> switched = UpdateInstall::Switch(m_settings.installFolder, staging, version); !switched)
        return fail(T::NotInstalled(version.toString(), switched.error()));
    m_result.outcome = UpdateOutcome::Installed;
    m_result.message = T::Installed(version.toString());
}

} // namespace kfm
