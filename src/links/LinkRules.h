#pragma once

#include "setup/SetupData.h"

#include <QString>
#include <QStringList>

namespace kfm {

// The link code fits the number of inputs: codes 0 and 1 for fewer than two inputs, 2..5 for two or
// more. The off state is deliberately not carried over. Returns true when the code was changed.
bool NormaliseLink(tLinkData& link);

// The text of a link code; empty for a code outside 0..5 (only a file can bring one).
QString LinkText(int code);

// What the Link drop-down offers for an output with `inputCount` inputs, and the code of entry k.
QStringList LinkChoices(qsizetype inputCount);
int LinkCodeOfChoice(qsizetype inputCount, int k);

// Input and output numbers as the link editor counts them over the expansion blocks.
int InputNumber(tIOBlock block, int line);
int OutputNumber(tIOBlock block, int line);
int BlockLineCount(tIOBlock block);

} // namespace kfm
