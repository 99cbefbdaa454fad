// The two encoders of the links of any setup file that reads: LinkData.txt and the control logic
// block carry the same records, the block is as long as it says and fits its room, and a Kelvor-140
// image patched with it changes no byte outside the room between LogicOffset and VersionOffset.

#include "FuzzCheck.h"
#include "firmware/BoardTables.h"
#include "firmware/StickImage.h"
#include "links/ControlLogic.h"
#include "links/LinkDataExport.h"

#include <algorithm>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

// Every output with every input once more than the reader allows would still fit: 24 × (4 + 48) words.
constexpr qsizetype LargestBlock = 2 * OutputCount * (4 + InputCount);

const QByteArray& SourceImage()
{
    static const QByteArray image = [] {
        QByteArray bytes(120 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7 + (i >> 8)) & 0xFF);
        return bytes;
    }();
    return image;
}

// The words of the 24 record lines of LinkData.txt, in order.
QList<std::uint16_t> RecordWords(const QByteArray& text)
{
    FUZZ_CHECK(text.endsWith("\r\n"));
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    FUZZ_CHECK(lines.size() == 2 + 2 * OutputCount);
    QList<std::uint16_t> words;
    for (int o = 0; o < OutputCount; ++o) {
        FUZZ_CHECK(lines[1 + 2 * o] == "//--- Output #" + QByteArray::number(o + 1) + " -------\r");
        const QByteArray record = lines[2 + 2 * o];
        FUZZ_CHECK(record.endsWith(",\r"));
        for (const QByteArray& field : record.chopped(2).split(',')) {
            bool ok = false;
            words.append(field.toUShort(&ok));
            FUZZ_CHECK(ok && QByteArray::number(words.last()) == field);
        }
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetupData setup;
    ParmStrings strings;
    if (!ReadSetup(Bytes(data, size), setup, strings))
        return 0;
    const tLinkDat& links = setup.LinkData;

    QByteArray block;
    WriteControlLogic(links, block, 0);
    FUZZ_CHECK(block.size() == ControlLogicSize(links));
    FUZZ_CHECK(block.size() <= LargestBlock);

    const QList<std::uint16_t> words = RecordWords(BuildLinkDataText(links));
    FUZZ_CHECK(2 * words.size() == block.size());
    for (qsizetype w = 0; w < words.size(); ++w) {
        const auto low = static_cast<std::uint8_t>(block[2 * w]);
        const auto high = static_cast<std::uint8_t>(block[2 * w + 1]);
        FUZZ_CHECK(words[w] == (low | high << 8));
    }

    const qsizetype logic = BoardDefs[stKelvor140].LogicOffset;
    const qsizetype version = BoardDefs[stKelvor140].VersionOffset;
    FUZZ_CHECK(logic + block.size() <= version);
    for (const qsizetype imageSize : {logic + 1, logic + block.size() - 1, version + 4, SourceImage().size()}) {
        const QByteArray source = SourceImage().left(imageSize);
        FUZZ_CHECK(ControlLogicRefusal(stKelvor140, source.size(), links).isEmpty());
        const QByteArray image = BuildFirmwareImage(stKelvor140, source, links);
        FUZZ_CHECK(image.size() == std::max(source.size(), logic + block.size()));
        FUZZ_CHECK(image.left(logic) == source.left(logic));
        FUZZ_CHECK(image.mid(logic, block.size()) == block);
        FUZZ_CHECK(image.mid(logic + block.size()) == source.mid(logic + block.size()));
        FUZZ_CHECK(image.size() <= version || image.mid(version) == source.mid(version));
    }
    FUZZ_CHECK(BuildFirmwareImage(stKelvorIn, SourceImage(), links) == SourceImage());
    return 0;
}
