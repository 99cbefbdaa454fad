// The --mark list of write-params on any text: it reads as the grammar of its help says (all, none,
// or comma-separated slots and ranges of 0..90 with blanks around them), a list that reads comes
// back from its own spelling, and the marked slots are exactly the lines of the parameter file.

#include "FuzzCheck.h"
#include "cli/CliArguments.h"

#include <optional>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

bool Blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// One slot number of 1 to 9 ASCII digits at `at`, blanks skipped after it.
std::optional<int> Number(const QString& part, qsizetype& at)
{
    const qsizetype start = at;
    while (at < part.size() && part[at] >= u'0' && part[at] <= u'9')
        ++at;
    if (at == start || at - start > 9)
        return std::nullopt;
    const int value = part.mid(start, at - start).toInt();
    while (at < part.size() && Blank(part[at]))
        ++at;
    return value;
}

// The grammar written out by hand, to hold the regular expression to it.
std::optional<SlotMarks> ExpectedMarks(const QString& list)
{
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    SlotMarks marks;
    if (trimmed.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return marks.set();
    if (trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return marks;
    for (const QString& part : trimmed.split(u',')) {
        qsizetype at = 0;
        while (at < part.size() && Blank(part[at]))
            ++at;
        const std::optional<int> first = Number(part, at);
        std::optional<int> last = first;
        if (first && at < part.size() && part[at] == u'-') {
            ++at;
            while (at < part.size() && Blank(part[at]))
                ++at;
            last = Number(part, at);
        }
        if (!first || !last || at != part.size() || *first >= ParameterSlotCount || *last >= ParameterSlotCount ||
            *last < *first)
            return std::nullopt;
        for (int slot = *first; slot <= *last; ++slot)
            marks.set(std::size_t(slot));
    }
    return marks;
}

QString Spelled(const SlotMarks& marks)
{
    QStringList parts;
    for (int slot = 0; slot < ParameterSlotCount; ++slot) {
        if (!marks.test(std::size_t(slot)))
            continue;
        int last = slot;
        while (last + 1 < ParameterSlotCount && marks.test(std::size_t(last + 1)))
            ++last;
        parts.append(last == slot ? QString::number(slot) : QStringLiteral("%1-%2").arg(slot).arg(last));
        slot = last;
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(u',');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString list = QString::fromUtf8(Bytes(data, size));
    const SlotMarksResult result = ParseSlotMarks(list);
    const std::optional<SlotMarks> expected = ExpectedMarks(list);
    FUZZ_CHECK(result.error.isEmpty() == expected.has_value());
    if (!expected) {
        FUZZ_CHECK(result.marks.none());
        return 0;
    }
    FUZZ_CHECK(result.marks == *expected);

    const SlotMarksResult again = ParseSlotMarks(Spelled(result.marks));
    FUZZ_CHECK(again.error.isEmpty() && again.marks == result.marks);

    SetupData setup;
    ClearData(setup);
    ApplySlotMarks(setup, result.marks);
    const QStringList lines = ParameterLines(setup);
    FUZZ_CHECK(lines.size() == qsizetype(result.marks.count()));
    int previous = -1;
    for (const QString& line : lines) {
        const int slot = line.section(u':', 1, 1).toInt();
        FUZZ_CHECK(line.startsWith(QStringLiteral("MD:")) && slot > previous && result.marks.test(std::size_t(slot)));
        previous = slot;
    }
    return 0;
}
