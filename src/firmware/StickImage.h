#pragma once

#include "BoardTables.h"
#include "setup/ParmStrings.h"
#include "setup/SetupData.h"

#include <QByteArray>
#include <QStringList>

namespace kfm {

// What goes onto the stick, built apart from writing it, so that the command-line tool writes the
// same bytes as the window.

// The stick folder and file of a board's firmware, and of the parameter file.
QString StickFirmwareFolder(const QString& stickRoot, tSystem board);
QString StickFirmwarePath(const QString& stickRoot, tSystem board);
QString StickParameterFolder(const QString& stickRoot);
QString StickParameterPath(const QString& stickRoot);

// Why the links cannot go into a board's image of `sourceSize` bytes: their control logic block
// would reach the version number the board keeps at its VersionOffset. Empty when the block fits or
// the image takes none.
QString ControlLogicRefusal(tSystem board, qsizetype sourceSize, const tLinkDat& links);

// The source image with the control logic block written at the board's LogicOffset when the image
// is longer than that; other boards' images unchanged. Empty when ControlLogicRefusal refuses the
// links: the block never overwrites the version.
QByteArray BuildFirmwareImage(tSystem board, QByteArray source, const tLinkDat& links);

inline constexpr int ParameterSlotCount = 91;
// Where the slots lie: the parameters, the KvIn inputs, the Kelvor140's two inputs, the KvOut outputs,
// then the Kelvor140's two outputs.
inline constexpr int FirstInputSlot = 15;
inline constexpr int MainInputSlot = FirstInputSlot + InputCount;    // 63
inline constexpr int FirstOutputSlot = MainInputSlot + 2;            // 65
inline constexpr int MainOutputSlot = FirstOutputSlot + OutputCount; // 89
// The text of slot 0..90 and whether it is marked for the stick.
struct ParameterSlot
{
    QString text;
    bool marked = false;
};
ParameterSlot ParameterSlotEntry(const SetupData& data, int slot);
// The check flag a slot carries, to mark it; null outside 0..90.
bool* ParameterSlotFlag(SetupData& data, int slot);
// "MD:<slot>:<text>" for every marked slot, in slot order.
QStringList ParameterLines(const SetupData& data);
// Every line ended by CR LF, in the encoding with its byte-order mark.
QByteArray BuildParameterFile(const QStringList& lines, TextEncoding encoding);

} // namespace kfm
