#pragma once

#include "ProgramVersion.h"

#include <QString>

#include <optional>

namespace kfm::UpdateInstall {

// The file at the top of an installed program folder, and of every package: it names the version
// and marks the folder as one the update may replace. A folder without it (a build tree, /usr/bin)
// is never touched.
inline const QString MarkerFile = QStringLiteral("KelvorFirmwareManager.install");
// Beside the marker after an update: names the folder of the version before, kept until the new one
// has started once.
inline const QString PreviousNote = QStringLiteral("KelvorFirmwareManager.previous");

QByteArray MarkerText(const ProgramVersion& version);
// The version the marker in `folder` names; nullopt when there is none or it is not understood.
std::optional<ProgramVersion> InstalledVersion(const QString& folder);

// Why the user cannot replace the program folder (no marker: installed by the system's package
// manager or not installed at all; folder or its parent not writable); empty when they can.
QString NotReplaceable(const QString& installFolder);

// Beside the program folder (not in it: the folder itself is moved): held by the update that unpacks
// and swaps the folder, so a second one at the same time stops instead of swapping it again.
QString LockFile(const QString& installFolder);

// Beside the program folder, so the last step is a rename on the same file system.
QString StagingFolder(const QString& installFolder, const ProgramVersion& version);
QString PreviousFolder(const QString& installFolder, const ProgramVersion& version);

// Moves the program folder aside and the staged one into its place; on a failure the program folder
// is put back as it was. Empty when done.
QString Replace(const QString& installFolder, const QString& stagedFolder);

// Called once the program has started from `installFolder`: removes the folder of the version before
// when the last update left one and this program is the version it installed.
void FinishAfterStart(const QString& installFolder, const ProgramVersion& running);

} // namespace kfm::UpdateInstall
