#pragma once

#include "CliArguments.h"
#include "firmware/StickContents.h"
#include "usb/StickInfo.h"
#include "usb/StickLister.h"

#include <QString>
#include <QTextStream>

namespace kfm {

// The commands of kelvor-fwm on the window's own core functions. Each writes what it reports to
// `out` and returns an empty text on success, else the message of the failure; a failing command
// leaves no file behind.
namespace CliCommands {

QString catalogue(const QString& root, QTextStream& out);
QString version(const QString& file, tSystem board, QTextStream& out);
QString sticks(const StickListing& listing, QTextStream& out);
// `setup` may be empty: the links are then those of a new file (none).
QString writeFirmware(tSystem board, const QString& file, const QString& stick, const QString& setup, QTextStream& out);
QString writeParams(const QString& setup, const QString& stick, const SlotMarks& marks, QTextStream& out);
QString exportLinks(const QString& setup, const QString& folder, QTextStream& out);
QString menuDescriptors(const QString& folder, QTextStream& out);
QString normalize(const QString& in, const QString& outFile, QTextStream& out);
// Reads only. `setup` may be empty: the slots are then held against the data of a new file. The
// catalogue root need not exist: the PC's versions are then unknown.
QString stickInfo(const QString& stick, const QString& setup, const QString& catalogueRoot, QTextStream& out);

// One line of `sticks`: root, label, file system and size in bytes, tab-separated.
QString StickLine(const StickInfo& stick);
// The lines of stick-info: one per board's firmware, one about the parameter file, one per line of
// it that gives no slot and one per slot whose text differs from the setup's.
QStringList StickContentsLines(const StickContents& contents);

} // namespace CliCommands

} // namespace kfm
