/*
 * Holds the setup file's section keywords together with the captions, dialog texts and error
 * messages of the setup pages. The reader and the writer share the keywords, so changing one
 * changes the file format and makes older files unreadable. Several messages repeat limits that
 * are set in other places as numbers.
 */
#pragma once

#include <QString>

namespace kfm::SetupTexts {

// Shown for each character of the server password wherever the setup is shown.
inline constexpr QChar PasswordBullet{0x2022};

// Section keywords of a setup file.
inline const QString Parameters = QStringLiteral("Parameters");
// The reader never compares against this line: it lands in the sixteenth parameter slot.
inline const QString EndParameters = QStringLiteral("EndParameters");
inline const QString InputDefs = QStringLiteral("InputDefs");
inline const QString EndInputDefs = QStringLiteral("EndInputDefs");
inline const QString OutputDefs = QStringLiteral("OutputDefs");
inline const QString EndOutputDefs = QStringLiteral("EndOutputDefs");
inline const QString Kelvor140IODefs = QStringLiteral("Kelvor140IODefs");
inline const QString EndKelvor140IODefs = QStringLiteral("EndKelvor140IODefs");
inline const QString IOLinkDefs = QStringLiteral("IOLinkDefs");
// Matched as a case-insensitive substring, so any line containing it ends the link section.
inline const QString EndIOLinkDefs = QStringLiteral("EndIOLinkDefs");
// Followed by the 0-based output number on a group's first line; the reader looks for it only as a
// case-insensitive substring.
inline const QString LinkGroupMark = QStringLiteral("IO_LD");
// Written in place of an input list when a link has no inputs. It is never parsed, because the
// count is then 0.
inline const QString NoInputs = QStringLiteral("--");

// Dialogs of the setup-file open and save-as.
inline const QString SetupFileDialogTitle = QStringLiteral("Browse Kelvor Setup File");
inline const QString SetupFileFilter = QStringLiteral("Kelvor Setup File (*.kvpf)");
// Compared case-insensitively after a dot by isSetupFileName, and appended by save-as when it is
// missing.
inline const QString SetupFileSuffix = QStringLiteral("kvpf");
inline const QString FileExistsOverwrite = QStringLiteral("Note: File Exists! - Press OK to Overwrite");
inline const QString FileNotSaved = QStringLiteral("File Not Saved!");
// The Kelvor-140 catalogue folder, a starting folder of the setup dialogs when it exists.
inline const QString Kelvor140Folder = QStringLiteral("Kelvor140_mf");
inline const QString ProgramDocumentsFolder = QStringLiteral("KelvorFirmwareManager");

inline QString SelectedFileCaption(const QString& name, const QString& folder)
{
    // For example, name "crane.kvpf" and folder "C:\Data\" give "Selected File - [crane.kvpf] from
    // Path [C:\Data\]".
    return QStringLiteral("Selected File - [") + name + QStringLiteral("] from Path [") + folder + u']';
}

// Errors of reading or writing a setup file.
inline QString CannotReadFile(const QString& fileName, const QString& why)
{
    return QStringLiteral("The setup file \"%1\" could not be read: %2").arg(fileName, why);
}
inline QString CannotReadLine(const QString& fileName, int line, const QString& why)
{
    // The closing sentence holds because the reader parses into a copy and assigns it only on
    // success.
    return QStringLiteral("The setup file \"%1\" could not be read (line %2): %3\nThe setup data was not changed.")
        .arg(fileName)
        .arg(line)
        .arg(why);
}
inline QString CannotWriteFile(const QString& fileName, const QString& why)
{
    return QStringLiteral("The setup file \"%1\" could not be written: %2").arg(fileName, why);
}
inline QString NotANumber(const QString& text)
{
    return QStringLiteral("\"%1\" is not a number").arg(text);
}
inline const QString NotARegularFile = QStringLiteral("it is not a regular file");
// The 16 MiB matches MaxSetupFileSize, 16 * 1024 * 1024 bytes; the two change together.
inline const QString SetupFileTooLarge = QStringLiteral("it is larger than 16 MiB, far more than any setup file");
inline const QString FileEndsEarly = QStringLiteral("the file ends before this line");
inline const QString NoEndOfLinks = QStringLiteral("the file ends without \"EndIOLinkDefs\"");
inline const QString NegativeCount = QStringLiteral("the number of inputs is negative");
inline const QString TooFewInputs = QStringLiteral("fewer input numbers than the count line gives");
inline const QString TooFewLinkFields = QStringLiteral("the link line needs four numbers");
inline QString BadOutputNumber(int n)
{
    // The range 1 to 24 matches OutputCount and the reader's check.
    return QStringLiteral("output number %1 is not 1 to 24").arg(n);
}
inline QString TooManyInputs(int n)
{
    // The 48 matches InputCount, against which the count line is checked.
    return QStringLiteral("%1 inputs are more than the 48 there are").arg(n);
}
inline QString BadInputNumber(int n)
{
    // 47 is the highest 0-based input, one below InputCount.
    return QStringLiteral("input number %1 is above 47").arg(n);
}

// Parameter grid.
inline const QString ParameterHeading = QStringLiteral("Parameter");
inline const QString ParameterValueHeading = QStringLiteral("Parameter Value");
inline const QString SetAllChecks = QStringLiteral("Set All Checks");
inline const QString ClearAllChecks = QStringLiteral("Clear All Checks");
// The time editor's text form; the boards' menus show hours and minutes.
inline const QString ReportTimeFormat = QStringLiteral("HH:mm");

// IO names editor.
inline const QString IONamesCaption = QStringLiteral("IO Names");
inline const QString OverrideNames = QStringLiteral("Are you sure you want to override all Names?");
inline const QString OverrideNamesAllBlocks =
    QStringLiteral("Are you sure you want to override all Names in All Blocks?");
inline const QString AddBlock = QStringLiteral("Add Block");
inline const QString SetChecksCurrentBlock = QStringLiteral("Set All Checks - Current Block");
inline const QString ClearChecksCurrentBlock = QStringLiteral("Clear All Checks - Current Block");
inline const QString SetChecksAllBlocks = QStringLiteral("Set All Checks - All Blocks");
inline const QString ClearChecksAllBlocks = QStringLiteral("Clear All Checks - All Blocks");
inline const QString DefaultNamesCurrentBlock = QStringLiteral("Default All names - Current Block");
inline const QString DefaultNamesAllBlocks = QStringLiteral("Default All names - All Blocks");

} // namespace kfm::SetupTexts
