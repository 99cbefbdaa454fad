#pragma once

#include "StickImage.h"
#include "setup/ParmStrings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kfm {

// A real parameter file holds at most 91 short lines, a few kilobytes; a file past this is none,
// and reading it whole from a slow stick would only keep the caller waiting.
inline constexpr qint64 MaxParameterFileSize = 1024 * 1024;
// A board takes one line per slot, 91 at most. Ten times that leaves room for blank lines and notes
// added by hand; a file of nothing but line breaks would otherwise put a problem before the user for
// each of up to a million lines.
inline constexpr int MaxParameterFileLines = 1000;

// A line of a parameter file that gives no slot: line counts from 1.
struct ParameterFileProblem
{
    int line = 0;
    QString text;
    QString why;
};

// The parameter file as a board reads it: the text of each slot it gives, in the encoding its
// byte-order mark names (none: the ANSI code page).
struct ParameterFileContents
{
    TextEncoding encoding = TextEncoding::Ansi1252;
    std::array<std::optional<QString>, ParameterSlotCount> texts;
    QList<ParameterFileProblem> problems;

    int slotCount() const;
};

// Never fails: a line that is not "MD:<slot>:<text>" with a slot of 0..90 is a problem, the others
// still count. Slots may come in any order and leave gaps; a slot given twice keeps the later text,
// as a board that takes the lines in turn ends with it, and the later line is a problem too.
ParameterFileContents ParseParameterFile(const QByteArray& bytes);

// The file at `path`, read only when it is a regular file of at most MaxParameterFileSize bytes and
// MaxParameterFileLines lines. Missing only when nothing is under its name.
struct ParameterFileRead
{
    enum Status { Missing, Read, Refused };
    Status status = Missing;
    QString refused; // why it was not read: too large, too many lines, no regular file, or the system's words
    ParameterFileContents contents;
};
ParameterFileRead ReadParameterFile(const QString& path);

QString EncodingName(TextEncoding encoding);

} // namespace kfm
