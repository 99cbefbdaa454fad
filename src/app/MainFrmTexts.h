#pragma once

#include <QString>

namespace kfm::texts {

inline const QString ProgramName = QStringLiteral("KelvorFirmwareManager");
inline const QString AlreadyRunning = QStringLiteral("Program already running");
inline const QString SettingsKeyPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
inline const QString NoDocumentsFolder = QStringLiteral("Could not find My Documents folder location.");
inline const QString SaveBeforeExit = QStringLiteral("Save File before Exit?\nCancel to Prevent Program Close");
inline const QString VersionPrefix = QStringLiteral("Ver: ");
inline const QString MailFolderOnStick = QStringLiteral("H3300DAT");

// A close asked for while long work runs waits for it; a failure keeps the window open.
inline const QString ClosingAfterStickWrite = QStringLiteral("Closing when the stick write ends...");
inline const QString ClosingAfterMail = QStringLiteral("Closing when the mail is sent...");
inline const QString ClosingAfterDownload = QStringLiteral("Closing when the download ends...");
inline const QString NotClosedStickWrite = QStringLiteral("Not closed: the stick write failed");
inline const QString NotClosedMail = QStringLiteral("Not closed: the mail was not sent");
inline const QString NotClosedDownload = QStringLiteral("Not closed: the download failed");

} // namespace kfm::texts
