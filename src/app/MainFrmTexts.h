/*
 * User-visible strings of the main window, kept as inline constants so that every file including
 * this header shares one object of each. ProgramName also forms the window title and names the
 * documents subfolder the mail page looks for. MailFolderOnStick names the mail folder both on a
 * stick and beside the program. The four NetworkModule functions build the sentences that
 * NetworkModule::load keeps as its why() text, one for each way loading can fail.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace kfm::texts {

inline const QString ProgramName = QStringLiteral("KelvorFirmwareManager");
inline const QString AlreadyRunning = QStringLiteral("Program already running");
inline const QString SettingsKeyPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
inline const QString NoDocumentsFolder = QStringLiteral("Could not find My Documents folder location.");
// The line break splits the question over two lines; confirmClose offers Yes, No and Cancel with
// it, and Cancel is the default.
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

// What a command that needs the network says when the program's network module is not usable.
inline QString NetworkModuleMissing(const QString& file, const QStringList& folders)
{
    // The folders are joined with " and ", so the two folders from NetworkModule::Folders read "A
    // and B".
    return QStringLiteral("The program's network module %1 is missing (looked for in %2); reinstall the program.")
        .arg(file, folders.join(QStringLiteral(" and ")));
}
inline QString NetworkModuleNotLoaded(const QString& file, const QString& why)
{
    // `why` is the library loader's own error text, passed on unchanged.
    return QStringLiteral("The program's network module %1 could not be loaded: %2").arg(file, why);
}
inline QString NetworkModuleNotOurs(const QString& file)
{
    return QStringLiteral("%1 is not the program's network module; reinstall the program.").arg(file);
}
inline QString NetworkModuleOtherBuild(const QString& file, const QString& its, const QString& ours)
{
    // Both build strings come from NetModuleBuild, the version followed by a space and the build
    // comments.
    return QStringLiteral("The program's network module %1 belongs to another build (%2, the program is %3); "
                          "reinstall the program.")
        .arg(file, its, ours);
}

} // namespace kfm::texts
