#pragma once

#include "BoardTables.h"
#include "FirmwareVersion.h"
#include "StickParameterFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace kfm {

class BoardPage;

// How the firmware on the stick stands beside the one on the PC. Unknown: there is nothing to hold
// it against (no stick, no file on the PC, or either file too short to carry a version).
enum class FirmwareComparison { Older, Same, Newer, Missing, Unknown };

// One board's firmware: on the stick, and the PC file it would be replaced by.
struct StickFirmware
{
    tSystem board = stKelvor140;
    QString stickPath;
    bool onStick = false;
    QString stickVersion;                   // the catalogue's version text; empty when not on the stick
    std::int32_t stickDate = NoDosDateTime; // packed as the catalogue packs it
    QString pcPath;
    bool onPC = false;
    QString pcVersion;
    std::int32_t pcDate = NoDosDateTime;
    FirmwareComparison comparison = FirmwareComparison::Missing;
};

// One slot of the parameter file, named as the parameter grid or the IO names editor names it.
struct StickSlot
{
    enum State { NotOnStick, Same, Differs };
    int slot = 0;
    QString group;   // the grid's group title, or the IO block ("KvIn #2", "Kelvor140")
    QString caption; // the grid's caption, or the IO's label ("Input #2.3")
    State state = NotOnStick;
    // The password slot shows bullets here, as the grid does; only the comparison saw its text.
    QString stickText;
    QString setupText;
    bool setupMarked = false;
};

// What a stick carries, beside the PC's firmware and the setup on display.
struct StickContents
{
    QString stickRoot;
    bool stickFound = false; // the root is a folder; without it nothing is compared
    std::array<StickFirmware, SystemCount> firmware;
    QString parameterPath;
    ParameterFileRead parameterFile;
    QList<StickSlot> slotRows; // all 91, in slot order
};

// Reads the stick's firmware versions and its parameter file; nothing on the stick changes. Reads
// four bytes of each firmware and at most MaxParameterFileSize bytes of the parameter file.
// `pcFirmware` names, per board, the PC file to hold the stick's firmware against.
StickContents ReadStickContents(const QString& stickRoot, const std::array<QString, SystemCount>& pcFirmware,
                                const SetupData& setup);

// The slots of a parameter file beside the setup's texts and marks.
QList<StickSlot> CompareSlots(const ParameterFileContents& file, const SetupData& setup);
// The stick's version beside the PC's, both as the catalogue shows them.
FirmwareComparison CompareVersions(const QString& stickVersion, const QString& pcVersion);

// The catalogue's file of each board under `catalogueRoot`: what a board page lists on activation.
std::array<QString, SystemCount> CatalogueFirmware(const QString& catalogueRoot,
                                                   const tApplicationFiles& table = ApplicationFiles);
// What the page's write command would put on the stick: its selection, else its catalogue file.
QString PageFirmware(const BoardPage& page, const QString& catalogueRoot);

QString ComparisonText(FirmwareComparison comparison);
// Where a slot sits in the grids: group title and caption, or IO block and label.
struct SlotName
{
    QString group;
    QString caption;
};
SlotName NameOfSlot(int slot);
// The text as the parameter grid shows it: bullets for the password.
QString ShownSlotText(int slot, const QString& text);
// One line about the parameter file: no stick, missing, refused with why, or its encoding and slots.
QString ParameterFileSummary(const StickContents& contents);
// One text per line of the parameter file that gives no slot: its number, its text and why.
QStringList ParameterFileProblems(const StickContents& contents);

} // namespace kfm
