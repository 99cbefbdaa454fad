/*
 * Turns the link data of the outputs into the control logic block of 16-bit words. OutputRecord
 * builds the words of one output. ControlLogicSize counts the bytes by the same rule without
 * building anything. WriteControlLogic writes each record's words low byte first into a byte
 * array.
 */
#include "ControlLogic.h"

namespace kfm {

QList<std::uint16_t> OutputRecord(const tLinkData& link)
{
    const auto n = static_cast<std::uint16_t>(link.Input.size());
    // An output without inputs is the single word 0.
    if (n == 0)
        return {0};
    QList<std::uint16_t> record;
    record.reserve(n + 4);
    // The first word counts the words after it: three flag words plus the inputs. Example: inputs
    // 5 and 9 give 5, then three flags, then 5 and 9, six words in all.
    record << static_cast<std::uint16_t>(n + 3);
    record << std::uint16_t(link.Link >= 4 ? 1 : 0);                                     // "And" of all inputs
    record << std::uint16_t(link.Link == 1 || link.Link == 3 || link.Link == 5 ? 1 : 0); // output off
    // Bit 0 is SMS and bit 1 is Report.
    record << static_cast<std::uint16_t>((link.SMS == 1 ? 1 : 0) + (link.Report == 1 ? 2 : 0));
    for (const std::uint8_t input : link.Input)
        record << input;
    return record;
}

qsizetype ControlLogicSize(const tLinkDat& links)
{
    qsizetype words = 0;
    for (const tLinkData& link : links)
        words += link.Input.isEmpty() ? 1 : link.Input.size() + 4;
    return 2 * words;
}

void WriteControlLogic(const tLinkDat& links, QByteArray& ms, qsizetype pos)
{
    for (const tLinkData& link : links) {
        for (const std::uint16_t word : OutputRecord(link)) {
            // Grows the array with zero bytes only as far as the next word needs.
            if (pos + 2 > ms.size())
                ms.resize(pos + 2, '\0');
            ms[pos] = static_cast<char>(word & 0xFF);
            ms[pos + 1] = static_cast<char>(word >> 8);
            pos += 2;
        }
    }
}

} // namespace kfm
