/*
 * Fixed per-board tables indexed by tSystem, each with SystemCount members in one board order.
 * They hold the catalogue folder names, each board's catalogue entries with their detail texts,
 * the board names with their version and logic offsets, and the stick folder and file names.
 */
#include "BoardTables.h"

namespace kfm {

const std::array<const char*, SystemCount> CatalogueFolders = {"Kelvor140_mf", "Kelvor180_mf", "KelvorIn_mf",
                                                               "KelvorOut_mf"};

// Each board has exactly one catalogue entry, so only bit 0 of a page's found mask can be set.
// ConfigFirst is false for all four entries. The Kelvor180 detail texts are empty, which does not
// matter because its page shows no details.
const tApplicationFiles ApplicationFiles = {{
    {{"Kelvor140_GPRS.kfwf", "Dravent Kelvor140", false,
      "Main System controller with Error Logging to USB stick, Reporting eMail at preset intervals. SMS'ing of "
      "Selected output conditions. CANBus port to communication with extension Input and Output modules",
      "2x Optically Isolated Digital Inputs. Option for Ground or Voltage input signal",
      "2x Potential Free NO and NC Relay contacts",
      "Setup of eMail and SMS contact details, reporting intervals, Input and Output naming facility. Alarm "
      "overriding via recieved SMS"}},
    {{"Kelvor180_GPRS.kfwf", "Dravent Kelvor180", false, "", "", "", ""}},
    {{"Kelvor_InputBoard.kfwf", "Dravent Kelvor Input", false,
      "DIN Rail mounted Input Module. CANBus communication port. USB Stick software upgradeable",
      "12x Optically Isolated Digital Inputs. Option for Ground or VOltage input signal", "None", ""}},
    {{"Kelvor_RelayBoard.kfwf", "Dravent Kelvor Output", false,
      "DIN Rail mounted Output Module. CANBus communication port. USB Stick software upgradeable", "None",
      "6x Potential Free NO and NC Relay contacts", ""}},
}};

// Under the field's rule, only the first board's image carries a control logic block; the other
// three have LogicOffset 0. VersionOffset is where BoardPage reads the version text.
const std::array<tBoardDef, SystemCount> BoardDefs = {{
    {"Kelvor140 GPRS Board", 114432, 98304},
    {"Kelvor180 GPRS Board", 48896, 0},
    {"KelvorIn Input Board", 48896, 0},
    {"KelvorOut Output Board", 48896, 0},
}};

const std::array<const char*, SystemCount> StickBinFolders = {"Klvr_bin", "Klvr_bin", "Klvr_bin", "Klvr_bin"};
const std::array<const char*, SystemCount> StickBinNames = {"Kv140V1.bin", "Kv180V1.bin", "KvInV1.bin", "KvOutV1.bin"};
const std::array<const char*, SystemCount> StickDataFolders = {"KelvorDat", "KelvorDat", "KelvorInDat", "KelvorOutDat"};
// Only the first two boards have a version caption; the input and output boards get an empty
// choice list.
const std::array<QList<const char*>, SystemCount> PCBVersionCaptions = {{{"V1"}, {"V1"}, {}, {}}};

} // namespace kfm
