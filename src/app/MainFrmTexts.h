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

} // namespace kfm::texts
