/*
 * Holds the rules that tie an output's link code to its input count, and the arithmetic that
 * numbers inputs and outputs across the expansion blocks.
 */
#include "LinkRules.h"

#include "LinkTexts.h"

namespace kfm {

bool NormaliseLink(tLinkData& link)
{
    const qsizetype n = link.Input.size();
    // One input with code 3 drops to 0 and loses the off state; two inputs with code 1 rise to 2.
    if (n < 2 && link.Link > 1) {
        link.Link = 0;
        return true;
    }
    if (n > 1 && link.Link < 2) {
        link.Link = 2;
        return true;
    }
    return false;
}

QString LinkText(int code)
{
    if (code < 0 || code >= int(LinkTexts::LinkCodeTexts.size()))
        return {};
    return QString::fromLatin1(LinkTexts::LinkCodeTexts[code]);
}

QStringList LinkChoices(qsizetype inputCount)
{
    QStringList choices;
    const int first = inputCount < 2 ? 0 : 2;
    const int last = inputCount < 2 ? 1 : 5;
    for (int code = first; code <= last; ++code)
        choices << LinkText(code);
    return choices;
}

int LinkCodeOfChoice(qsizetype inputCount, int k)
{
    // With three inputs the drop-down starts at code 2, so entry 1 maps to code 3.
    return inputCount < 2 ? k : k + 2;
}

int InputNumber(tIOBlock block, int line)
{
    return int(block - ioKvIn1) * InputsPerBoard + line;
}

int OutputNumber(tIOBlock block, int line)
{
    return int(block - ioKvOut1) * OutputsPerBoard + line;
}

int BlockLineCount(tIOBlock block)
{
    // In the enum, the input blocks come before the output blocks, and both before the main board.
    if (block <= ioKvIn4)
        return InputsPerBoard;
    if (block <= ioKvOut4)
        return OutputsPerBoard;
    return MainBoardIOCount;
}

} // namespace kfm
