#pragma once

#include "ProgramVersion.h"
#include "shell/Expected.h"

#include <QString>

#include <memory>
#include <optional>

namespace kfm {
class ProcessLock;
}

namespace kfm::UpdateInstall {

// A per-user install is one folder whose path never changes (the menu entry and the shortcuts point
// into it), laid out so that a new version goes in while the old one runs, also on Windows, which
// renames or deletes no file a running program holds open:
//
//   <install>/KelvorFirmwareManager.install   names the current version; the switch replaces this file
//   <install>/kelvor-firmware-manager         starter: runs the program of the version the file names
//   <install>/kelvor-fwm                      starter of the command line, the same way
//   <install>/versions/<version>/             one whole version: its own marker, programs, libraries
//
// The switch to a new version is the replacement of the marker, one atomic rename. Nothing of the
// running version is renamed or deleted; a version's folder goes at a later start, once nothing runs
// from it. A folder without the marker (a build tree, /usr/bin) is never touched.
inline const QString MarkerFile = QStringLiteral("KelvorFirmwareManager.install");
inline const QString VersionsFolder = QStringLiteral("versions");
// In a version's folder: every program that runs from it holds a shared lock on this file.
inline const QString RunningFile = QStringLiteral("KelvorFirmwareManager.running");

QByteArray MarkerText(const ProgramVersion& version);
// The version the marker in `folder` names; nullopt when there is none or it is not understood.
std::optional<ProgramVersion> InstalledVersion(const QString& folder);

// The install a program running from `programFolder` belongs to: the folder above "versions" when it
// runs from a version's folder of one, else `programFolder` itself.
QString InstallFolderOf(const QString& programFolder);
QString VersionFolder(const QString& installFolder, const ProgramVersion& version);

// Whether the user can install a new version into `installFolder`, else why not (no marker: installed
// by the system's package manager or not installed at all; an install of the older single-folder
// layout; a folder not writable).
Expected<> Replaceable(const QString& installFolder);

// Held by the update from its download to the switch, so a second one at the same time stops.
QString LockFile(const QString& installFolder);
// Below "versions", under the lock: whatever a run that died left there is stale and removed.
QString DownloadFile(const QString& installFolder, const ProgramVersion& version);
QString StagingFolder(const QString& installFolder, const ProgramVersion& version);

// Whether the unpacked package in `unpacked` is a whole install of `version`, else why not.
Expected<> CheckPackage(const QString& unpacked, const ProgramVersion& version);

// Moves the version's folder out of the unpacked package (see StagingFolder) into "versions", flushed,
// and then makes it the current version by replacing the marker. The caller holds the lock. On a
// failure the marker is as it was, which the message says only when it read it back so.
Expected<> Switch(const QString& installFolder, const QString& unpacked, const ProgramVersion& version);

// Removes what runs that ended half way left below "versions" and the folder of every version that
// is not the current one and from which nothing runs. The caller holds the lock.
void Tidy(const QString& installFolder);

// Taken by each program at its start: marks its version's folder as in use while the process lives.
// Null where the program does not run from an install's version folder.
std::unique_ptr<ProcessLock> MarkRunning(const QString& programFolder);

// Called once the program has started: tidies the install it runs from unless an update holds it.
void FinishAfterStart(const QString& programFolder);

// Set by tests (to any value) to refuse every rename and delete that would touch the folder this
// process runs from, as Windows does; wine allows them.
inline constexpr char RefuseRunningFolderChanges[] = "KFM_REFUSE_RUNNING_FOLDER_CHANGES";

} // namespace kfm::UpdateInstall
