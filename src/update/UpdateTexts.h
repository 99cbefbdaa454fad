/*
 * Fixed texts of the update user interface: the about box and status bar wording, the marker lines
 * of the update log, and the names the client looks for. UpdateFolder is the default for
 * UpdateServer::folder, and UpdateDescriptionFile is the name of the description that every run
 * fetches first. The three functions at the end shape a run's outcome for status panel 3.
 */
#pragma once

#include <QString>

namespace kfm::texts {

// The about box and the status bar.
inline const QString ProductCaption = QStringLiteral("Kelvor     Firmware Manager");
inline const QString VersionLabelPrefix = QStringLiteral("Version : ");
inline const QString UpdatesCheckedRecently = QStringLiteral("Updates Checked Recently");
inline const QString CheckingPleaseWait = QStringLiteral("Checking for Updates - Please Wait");
inline const QString CheckingForUpdates = QStringLiteral("Checking for Updates");
inline const QString NoWebConnectionBox = QStringLiteral("No WebConnection - No Version Checked");
inline const QString NoWebConnection = QStringLiteral("No WebConnection");
// Adds the reason after ": ", so the short status text stays the prefix.
inline QString NoWebConnectionBecause(const QString& why)
{
    return NoWebConnection + QStringLiteral(": ") + why;
}
inline const QString NoUpdateServer = QStringLiteral("No update server is configured.");
inline const QString NoNewVersionFound = QStringLiteral("No New Version Found");
inline const QString ThreadWebUpdateError = QStringLiteral("Thread WebUpdate Error Message");

// Marker lines of the update log.
inline const QString LogStartingThreadUpdate = QStringLiteral("---[ Starting - Thread Update ]---");
inline const QString LogWaitDownloadConfirmation = QStringLiteral("---[ Wait Download Confirmation ]---");
inline const QString LogEndUpdate = QStringLiteral("---[ End Update ]---");

// Where the update client finds its description, and its log.
inline const QString UpdateFolder = QStringLiteral("systemfw");
// Fetched from the server's folder as the signed description; its size is capped by
// UpdateDescription::MaxBytes.
inline const QString UpdateDescriptionFile = QStringLiteral("KelvorFirmWareManager.INF");
inline const QString UpdateLogFile = QStringLiteral("KelvorFirmWareManager.Log");

// The outcome of a run in status panel 3.
inline QString VersionInstalled(const QString& version)
{
    return QStringLiteral("Version %1 installed - restart the program to use it").arg(version);
}
inline QString VersionAvailable(const QString& version)
{
    return QStringLiteral("Version %1 available").arg(version);
}
inline QString UpdateFailed(const QString& why)
{
    // Takes the run's failure message, which already ends in its own punctuation.
    return QStringLiteral("Update check failed: %1").arg(why);
}

} // namespace kfm::texts
