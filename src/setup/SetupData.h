#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace kfm {

enum tSystem { stKelvor140, stKelvor180, stKelvorIn, stKelvorOut };
inline constexpr int SystemCount = 4;

enum tBoardNo { tbn1, tbn2, tbn3, tbn4 };

// Output b.n of the output expansion boards: board b (1..4), output n (1..6).
// clang-format off
enum tOutputs {
    to1_1, to1_2, to1_3, to1_4, to1_5, to1_6,
    to2_1, to2_2, to2_3, to2_4, to2_5, to2_6,
    to3_1, to3_2, to3_3, to3_4, to3_5, to3_6,
    to4_1, to4_2, to4_3, to4_4, to4_5, to4_6,
};

enum tMenuDefs {
    tmdSimPin, tmdUserName, tmdPassword,
    tmdTech1Email, tmdTech1Name, tmdTech1Mobile,
    tmdTech2Email, tmdTech2Name, tmdTech2Mobile,
    tmdServerName, tmdServerPort, tmdSystemName,
    tmdReportAddress, tmdReportTime, tmdReportWeekday,
    tmdHeading, // marks a heading row of the parameter grid; no parameter
};
// clang-format on

inline constexpr int InputCount = 48;
inline constexpr int OutputCount = 24;
inline constexpr int MainBoardIOCount = 4;
inline constexpr int ParameterCount = 15; // tmdSimPin .. tmdReportWeekday
inline constexpr int MenuDefCount = 16;   // with tmdHeading
inline constexpr int InputsPerBoard = 12;
inline constexpr int OutputsPerBoard = 6;

struct tParmSettingsVar
{
    QString ParmValue;
    bool IOUpdate = false;
};

struct tIOParmSettingsVar
{
    QString IOName;
    bool IOUpdate = false;
};

struct tLinkData
{
    QList<std::uint8_t> Input;
    std::int8_t Output = -1; // -1: the entry holds no link
    std::uint8_t Link = 0;
    std::uint8_t SMS = 0;
    std::uint8_t Report = 0;

    bool isLink() const { return Output >= 0; }
    friend bool operator==(const tLinkData&, const tLinkData&) = default;
};

using tLinkDat = std::array<tLinkData, OutputCount>;

struct tIODefaultName
{
    QString Label;
    QString DefineName;
};

struct tMenuDefInfo
{
    int Group;
    const char* Caption;
    const char* DefineName;
};

// Rows in the order of InputDefs, OutputDefs, Kelvor140IODefs (76 rows).
extern const std::array<tIODefaultName, InputCount + OutputCount + MainBoardIOCount> IODefaultNames;
extern const std::array<tMenuDefInfo, ParameterCount> MenuDefInfo;
extern const std::array<const char*, 5> MenuDefGroups;

inline constexpr int OutputDefaultRow = InputCount;
inline constexpr int MainBoardDefaultRow = InputCount + OutputCount;

// The items of the IO names block list: KvIn #1..4, KvOut #1..4, Kelvor140.
enum tIOBlock { ioKvIn1, ioKvIn2, ioKvIn3, ioKvIn4, ioKvOut1, ioKvOut2, ioKvOut3, ioKvOut4, ioKelvor140 };
inline constexpr int IOBlockCount = 9;
// Their captions, as the block list shows them and the link editor names the boards.
inline constexpr std::array<const char*, IOBlockCount> IOBlockNames{
    "KvIn #1", "KvIn #2", "KvIn #3", "KvIn #4", "KvOut #1", "KvOut #2", "KvOut #3", "KvOut #4", "Kelvor140"};

// The one set of setup data of the program: what a setup file holds, what the grids edit and what
// goes to the stick.
struct SetupData
{
    std::array<tIOParmSettingsVar, InputCount> InputDefs;
    std::array<tIOParmSettingsVar, OutputCount> OutputDefs;
    std::array<tIOParmSettingsVar, MainBoardIOCount> Kelvor140IODefs;
    std::array<tParmSettingsVar, MenuDefCount> ParmSettings;
    tLinkDat LinkData;

    // The entries a block of the IO names list shows, and the row of IODefaultNames of its first.
    std::span<tIOParmSettingsVar> blockEntries(tIOBlock block);
    static int blockDefaultRow(tIOBlock block);
};

// Links cleared and every IO name set to its default. Clearing the check flags of the block on
// display is the IO names editor's part of a new file.
void ClearData(SetupData& data);
// The check flag of all 76 inputs and outputs, every block and the main board's own.
void SetAllIOUpdate(SetupData& data, bool state);
void DefaultAllnamesAllBlocks(SetupData& data);

} // namespace kfm
