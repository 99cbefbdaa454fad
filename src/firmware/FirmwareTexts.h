#pragma once

#include <QDir>
#include <QString>

#include <array>

namespace kfm::FirmwareTexts {

// Catalogue grid
inline constexpr char OptionsOnPC[] = "Options on PC";
inline constexpr std::array<const char*, 5> ColumnHeadings = {"", "Software Description", "Version", "Ver. Date",
                                                              "Ver. Time"};
inline constexpr char FileNotFound[] = "File Not Found";
inline constexpr char NoFilesFound[] = "No Files Found!!";
inline constexpr char UnknownVersion[] = "X.XX";
// Stands in for the digits a version number below 100 does not have.
inline constexpr char MissingDigit = '-';

// Details display
inline constexpr std::array<const char*, 4> FileInfoHeadings = {"----[ Features: ]----\n", "\r----[ Inputs: ]----\n",
                                                                "\r----[ Outputs: ]----\n", "\r----[ Options: ]----\n"};

// Ribbon caption
inline constexpr char SelectedPrefix[] = "Selected - ";
inline constexpr char SelectedSuffix[] = " from PC";

// Firmware browse dialog, per board type
struct BrowseTexts
{
    const char* typeName;
    const char* mask;
    const char* defaultExtension;
    const char* title;
};
inline constexpr std::array<BrowseTexts, 4> Browse = {{
    {"Kelvor140 Firmware File", "*.kfwf", "*.ktwf", "Browse Kelvor-140 Firmware File"},
    {"Kelvor180 Firmware File", "*.kfwf", "*.ktwf", "Browse Kelvor-180 Firmware File"},
    {"Kelvor-In Firmware File", "*.kfwf", "*.ktwf", "Browse Kelvor-In Firmware File"},
    {"Kelvor-Out Firmware File", "*.kfwf", "*.ktwf", "Browse Kelvor-Out Firmware File"},
}};

// Stick write
inline constexpr char NotSelected[] = "Board Application not Selected or\n\rApplication File not Found";
inline constexpr char NoStickDetected[] = "No USB Stick Detected";
inline constexpr char NoStickSelected[] = "No USB Stick Selected";
inline constexpr char CopiedIn[] = "File Copied to USB Stick in ";
inline constexpr char Copied[] = "File Copied to USB Stick";
inline constexpr char CopyError[] = "File Copy Error";
// The success box: the fixed first line, then the file written on the stick and, for firmware, the
// catalogue file it came from, so the technician sees what went onto the stick.
inline QString WrittenReport(const QString& copied, const QString& stickFile, const QString& sourceFile = {})
{
    QString text = copied + QStringLiteral("\nWritten: ") + QDir::toNativeSeparators(stickFile);
    if (!sourceFile.isEmpty())
        text += QStringLiteral("\nFrom: ") + QDir::toNativeSeparators(sourceFile);
    return text;
}
inline constexpr char ParmFilePrefix[] = "parms_";
// Why a firmware write was refused before anything was made on the stick.
inline QString LinksPastVersion(qsizetype size, qsizetype room)
{
    return QStringLiteral("The IO links need %1 bytes in the firmware image, but only %2 bytes lie between the "
                          "link data and the version number. Remove links, then write again.")
        .arg(size)
        .arg(room);
}
inline QString StickTooFull(qint64 free, qint64 needed)
{
    return QStringLiteral("The stick has %1 bytes free; the file needs %2 bytes.").arg(free).arg(needed);
}
// The fixed text, with the reason on its own line when there is one.
inline QString CopyErrorBecause(const QString& why)
{
    if (why.isEmpty())
        return QString::fromLatin1(CopyError);
    return QString::fromLatin1(CopyError) + QLatin1Char('\n') + why;
}

// Stick configuration dialog
inline constexpr char DFUFileOptions[] = "DFU File Options";
inline constexpr char RelayOnTemperature[] = "Relay On Temperature";
inline constexpr char RelayOffTemperature[] = "Relay Off Temperature";
inline constexpr char WriteToUSBStick[] = "Write to USB Stick";
inline constexpr char DegreesSuffix[] = "\u00B0C";
inline constexpr char Ok[] = "OK";
inline constexpr char Write[] = "Write";
inline constexpr char Close[] = "Close";

} // namespace kfm::FirmwareTexts
