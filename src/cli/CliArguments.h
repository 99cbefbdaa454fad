#pragma once

#include "firmware/StickImage.h"
#include "setup/SetupData.h"

#include <QString>

#include <bitset>
#include <optional>

namespace kfm {

using SlotMarks = std::bitset<ParameterSlotCount>;

struct SlotMarksResult
{
    SlotMarks marks;
    QString error; // empty when the list was read
};

// "kelvor140", "kelvor180", "kelvorin", "kelvorout" (any case).
std::optional<tSystem> BoardFromArgument(const QString& argument);

// "all", "none", or comma-separated slots and ranges of slots 0..90, such as "0-14,63,90".
SlotMarksResult ParseSlotMarks(const QString& list);

// Sets the update mark of exactly the entries of the marked slots and clears all others.
void ApplySlotMarks(SetupData& data, const SlotMarks& marks);

// The first argument after the program's name whose bytes do not come back from the file-name
// encoding (QFile::decodeName, as QCoreApplication::arguments() decodes them, then encodeName): as
// a path it would name another file. The message naming it, or an empty text when all come back.
QString UnrepresentableArgument(const QList<QByteArray>& arguments);

// A message as one line: the window's messages may break lines, a script's log takes one per failure.
QString OneLine(const QString& message);

} // namespace kfm
