/*
 * Holds the static tables of default IO names, parameter definitions and group captions, plus
 * helpers that map an IO block to its slice of the setup arrays and to its first row among the
 * default names. An input block covers InputsPerBoard consecutive InputDefs entries and an output
 * block OutputsPerBoard consecutive OutputDefs entries; the main-board block covers all of
 * Kelvor140IODefs. The default names follow the same order, starting at 0, OutputDefaultRow and
 * MainBoardDefaultRow. ClearData resets the links and restores the default names.
 */
#include "SetupData.h"

namespace kfm {

namespace {

std::array<tIODefaultName, InputCount + OutputCount + MainBoardIOCount> makeDefaultNames()
{
    std::array<tIODefaultName, InputCount + OutputCount + MainBoardIOCount> rows;
    // Board and position in the label are both 1-based, while the second string counts from 0. For
    // example, k = InputsPerBoard + 2 gives "Input #2.3".
    for (int k = 0; k < InputCount; ++k)
        rows[k] = {QStringLiteral("Input #%1.%2").arg(k / InputsPerBoard + 1).arg(k % InputsPerBoard + 1),
                   QStringLiteral("MD_INPUT_%1_NAME_STRING").arg(k)};
    for (int k = 0; k < OutputCount; ++k)
        rows[OutputDefaultRow + k] = {
            QStringLiteral("Output #%1.%2").arg(k / OutputsPerBoard + 1).arg(k % OutputsPerBoard + 1),
            QStringLiteral("MD_OUTPUT_%1_NAME_STRING").arg(k)};
    // The main-board IO rows get fixed labels without a board number.
    rows[MainBoardDefaultRow + 0] = {QStringLiteral("Input #1"), QStringLiteral("MD_INPUT_48_NAME_STRING")};
    rows[MainBoardDefaultRow + 1] = {QStringLiteral("Input #2"), QStringLiteral("MD_INPUT_49_NAME_STRING")};
    rows[MainBoardDefaultRow + 2] = {QStringLiteral("Output #1"), QStringLiteral("MD_OUTPUT_24_NAME_STRING")};
    rows[MainBoardDefaultRow + 3] = {QStringLiteral("Output #2"), QStringLiteral("MD_OUTPUT_25_NAME_STRING")};
    return rows;
}

} // namespace

const std::array<tIODefaultName, InputCount + OutputCount + MainBoardIOCount> IODefaultNames = makeDefaultNames();

// Indexed by tMenuDefs. The first field is the group index into MenuDefGroups, and the second is
// the caption shown in the grid.
const std::array<tMenuDefInfo, ParameterCount> MenuDefInfo{{
    {1, "SIM Pin", "MD_M95_PINCODE"},
    {0, "Server Username", "MD_M95_EMAIL_USERNAME"},
    {0, "Server Password", "MD_M95_EMAIL_PASSWORD"},
    {3, "Technician eMail", "MD_M95_TECH1_EMAIL_ADDRESS"},
    {3, "Technician Name", "MD_M95_TECH1_NAME"},
    {3, "Technician Mobile", "MD_M95_TECH1_MOBILE_NUMBER"},
    {4, "Technician eMail", "MD_M95_TECH2_EMAIL_ADDRESS"},
    {4, "Technician Name", "MD_M95_TECH2_NAME"},
    {4, "Technician Mobile", "MD_M95_TECH2_MOBILE_NUMBER"},
    {0, "Outgoing Server", "MD_M95_SET_SERVER_NAME"},
    {0, "Outgoing Port", "MD_M95_SET_SERVER_PORT"},
    {0, "System Name/Location", "MD_M95_SET_SYSTEM_NAME"},
    {2, "eMail Address to send Report", "MD_M95_EMAIL_RECIEVER_ADDRESS"},
    {2, "Time to send Report", "MD_M95_REPORT_TIME"},
    {2, "Days of the Week to send Report", "MD_M95_REPORT_WEEKDAYS"},
}};

// Captions in group-index order, as used by the Group field of MenuDefInfo.
const std::array<const char*, 5> MenuDefGroups{"eMail Settings", "GSM/GPRS Settings", "Report Settings",
                                               "Technician #1 Details", "Technician #2 Details"};

std::span<tIOParmSettingsVar> SetupData::blockEntries(tIOBlock block)
{
    if (block <= ioKvIn4)
        return std::span(InputDefs).subspan(static_cast<std::size_t>(block) * InputsPerBoard, InputsPerBoard);
    if (block <= ioKvOut4)
        return std::span(OutputDefs)
            .subspan(static_cast<std::size_t>(block - ioKvOut1) * OutputsPerBoard, OutputsPerBoard);
    // Any block after the output blocks is the main board.
    return std::span(Kelvor140IODefs);
}

int SetupData::blockDefaultRow(tIOBlock block)
{
    if (block <= ioKvIn4)
        return block * InputsPerBoard;
    if (block <= ioKvOut4)
        return OutputDefaultRow + (block - ioKvOut1) * OutputsPerBoard;
    // The same block order as blockEntries, so entry k of a block pairs with default row
    // blockDefaultRow + k.
    return MainBoardDefaultRow;
}

void DefaultAllnamesAllBlocks(SetupData& data)
{
    // Only names change here; the IOUpdate flags keep their state.
    for (int k = 0; k < InputCount; ++k)
        data.InputDefs[k].IOName = IODefaultNames[k].Label;
    for (int k = 0; k < OutputCount; ++k)
        data.OutputDefs[k].IOName = IODefaultNames[OutputDefaultRow + k].Label;
    for (int k = 0; k < MainBoardIOCount; ++k)
        data.Kelvor140IODefs[k].IOName = IODefaultNames[MainBoardDefaultRow + k].Label;
}

void SetAllIOUpdate(SetupData& data, bool state)
{
    // Walks the three entry arrays in turn, so the flag reaches every block, not only a displayed
    // one.
    for (const std::span<tIOParmSettingsVar> entries :
         {std::span<tIOParmSettingsVar>(data.InputDefs), std::span<tIOParmSettingsVar>(data.OutputDefs),
          std::span<tIOParmSettingsVar>(data.Kelvor140IODefs)})
        for (tIOParmSettingsVar& entry : entries)
            entry.IOUpdate = state;
}

void ClearData(SetupData& data)
{
    // Every link goes back to a default-constructed tLinkData before the names are reset.
    data.LinkData.fill(tLinkData{});
    DefaultAllnamesAllBlocks(data);
}

} // namespace kfm
