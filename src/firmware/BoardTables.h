#pragma once

#include "setup/SetupData.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace kfm {

enum tLocation { ltPC, ltBoth, ltWEB };

// One PCB version per board type: version 1, the first member, is the only one.
enum tKelvor140BrdVer : std::uint8_t { kv140v1 };
enum tKelvor180BrdVer : std::uint8_t { kv180v1 };
enum tKelvorInBrdVer : std::uint8_t { kvInv1 };
enum tKelvorOutBrdVer : std::uint8_t { kvOutv1 };
inline constexpr std::uint8_t PCBVersion1 = 0;

struct tApplicationFile
{
    QString FileName;
    QString Description;
    bool ConfigFirst = false;
    QString Features;
    QString Inputs;
    QString Outputs;
    QString Options;
};

struct tBoardDef
{
    QString BoardName;
    std::uint32_t VersionOffset;
    std::uint32_t LogicOffset; // 0: the image carries no control logic block
};

using tApplicationFiles = std::array<QList<tApplicationFile>, SystemCount>;

extern const std::array<const char*, SystemCount> CatalogueFolders;
extern const tApplicationFiles ApplicationFiles;
extern const std::array<tBoardDef, SystemCount> BoardDefs;
extern const std::array<const char*, SystemCount> StickBinFolders;
extern const std::array<const char*, SystemCount> StickBinNames;
extern const std::array<const char*, SystemCount> StickDataFolders;
extern const std::array<QList<const char*>, SystemCount> PCBVersionCaptions;

// The found set of a board keeps entries 0..7 only.
inline constexpr int FoundSetEntries = 8;

} // namespace kfm
