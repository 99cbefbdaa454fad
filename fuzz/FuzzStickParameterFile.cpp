// The stick's parameter file read from any bytes: every line either gives a slot or is reported,
// as a hand-written reading of the "MD:<slot>:<text>" grammar says, and the slots it gives, written
// back as the stick write writes them and read again, come back unchanged.

#include "FuzzCheck.h"
#include "firmware/StickParameterFile.h"
#include "setup/TextCodec.h"

#include <algorithm>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

// The grammar on its own: "MD:", decimal digits naming 0..90 (leading zeros allowed), ":", any text.
// (No regular expression: the text may hold lone surrogates, which a UTF pattern refuses to match.)
std::optional<std::pair<int, QString>> SlotLine(const QString& line)
{
    if (!line.startsWith(QLatin1String("MD:")))
        return std::nullopt;
    const qsizetype colon = line.indexOf(u':', 3);
    QString digits = line.mid(3, colon - 3);
    if (colon < 0 || digits.isEmpty() ||
        !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 2 || digits.toInt() >= ParameterSlotCount)
        return std::nullopt;
    return std::pair{digits.toInt(), line.mid(colon + 1)};
}

QByteArray Written(const ParameterFileContents& contents)
{
    QStringList lines;
    for (int slot = 0; slot < ParameterSlotCount; ++slot)
        if (const auto& text = contents.texts[std::size_t(slot)])
            lines.append(QStringLiteral("MD:%1:").arg(slot) + *text);
    return BuildParameterFile(lines, contents.encoding);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    const ParameterFileContents read = ParseParameterFile(bytes);
    TextEncoding encoding = TextEncoding::Ansi1252;
    const QStringList lines = SplitSetupLines(DecodeText(bytes, encoding));
    FUZZ_CHECK(read.encoding == encoding);

    std::array<std::optional<QString>, ParameterSlotCount> expected;
    std::array<bool, ParameterSlotCount> seen{};
    qsizetype problem = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const auto slotLine = SlotLine(lines[i]);
        const bool again = slotLine && seen[std::size_t(slotLine->first)];
        if (!slotLine || again) {
            FUZZ_CHECK(problem < read.problems.size());
            FUZZ_CHECK(read.problems[problem].line == i + 1 && read.problems[problem].text == lines[i]);
            ++problem;
        }
        if (slotLine) {
            seen[std::size_t(slotLine->first)] = true;
            expected[std::size_t(slotLine->first)] = slotLine->second;
        }
    }
    FUZZ_CHECK(problem == read.problems.size());
    FUZZ_CHECK(read.texts == expected);

    // Written back in its own encoding: the texts survive (in the code page, once they are texts the
    // code page holds), and the file reads without a problem.
    const ParameterFileContents again = ParseParameterFile(Written(read));
    FUZZ_CHECK(again.problems.isEmpty() && again.encoding == read.encoding);
    if (read.encoding != TextEncoding::Ansi1252)
        FUZZ_CHECK(again.texts == read.texts);
    FUZZ_CHECK(ParseParameterFile(Written(again)).texts == again.texts);
    return 0;
}
