#pragma once

#include "setup/SetupData.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace kfm {

// The record of one output: count, then (only with inputs) combination flag, state flag, SMS/Report
// flags and the inputs. Shared by the control logic block and LinkData.txt.
QList<std::uint16_t> OutputRecord(const tLinkData& link);

// Bytes of the control logic block of all 24 outputs, without writing it.
qsizetype ControlLogicSize(const tLinkDat& links);

// Writes the control logic block of all 24 outputs as little-endian 16-bit words into `ms` from
// `pos` on, overwriting what is there and growing `ms` when the block runs past its end.
void WriteControlLogic(const tLinkDat& links, QByteArray& ms, qsizetype pos);

} // namespace kfm
