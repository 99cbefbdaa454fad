#pragma once

#include "CliArguments.h"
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

// One line of `sticks`: root, label, file system and size in bytes, tab-separated.
QString StickLine(const StickInfo& stick);

} // namespace CliCommands

} // namespace kfm
