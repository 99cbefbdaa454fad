/*
 * Builds what goes onto the stick without writing it: the folders and paths, the firmware image
 * with the links' control logic patched in, and the parameter file's lines and bytes.
 * ControlLogicRefusal and BuildFirmwareImage test the same condition, so an image is never built
 * that the refusal rejects. The template SlotOf maps the 91 parameter slots onto the setup data.
 * Both the reading ParameterSlotEntry and the marking ParameterSlotFlag go through it.
 * ParameterLines walks the slots in order, and BuildParameterFile encodes what it returns.
 */
#include "StickImage.h"

#include "FirmwareTexts.h"
#include "links/ControlLogic.h"
#include "setup/TextCodec.h"

#include <type_traits>

namespace kfm {

namespace {

// A slash is added only when the root lacks one, so both "E:" and "E:/" give "E:/" followed by the
// part.
QString joined(const QString& root, const char* part)
{
    QString path = root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QString::fromLatin1(part);
}

} // namespace

QString StickFirmwareFolder(const QString& stickRoot, tSystem board)
{
    return joined(stickRoot, StickBinFolders[board]);
}

QString StickFirmwarePath(const QString& stickRoot, tSystem board)
{
    return StickFirmwareFolder(stickRoot, board) + QLatin1Char('/') + QString::fromLatin1(StickBinNames[board]);
}

QString StickParameterFolder(const QString& stickRoot)
{
    // The parameter file always lies in the Kelvor140's data folder, whichever board is meant.
    return joined(stickRoot, StickDataFolders[stKelvor140]);
}

QString StickParameterPath(const QString& stickRoot)
{
    return StickParameterFolder(stickRoot) + QLatin1Char('/') + QString::fromLatin1(FirmwareTexts::ParmFilePrefix) +
           QString::fromLatin1(StickBinNames[stKelvor140]);
}

QString ControlLogicRefusal(tSystem board, qsizetype sourceSize, const tLinkDat& links)
{
    const tBoardDef& def = BoardDefs[board];
    // Nothing is refused when the board takes no logic (offset 0) or the image ends at or before
    // the offset, since no block would be written.
    if (def.LogicOffset == 0 || sourceSize <= qsizetype(def.LogicOffset))
        return {};
    // The room runs from LogicOffset up to VersionOffset. For example, offsets 256 and 384 leave
    // 128 bytes, so a 129-byte block is refused.
    const qsizetype room = qsizetype(def.VersionOffset) - qsizetype(def.LogicOffset);
    const qsizetype size = ControlLogicSize(links);
    return size <= room ? QString() : FirmwareTexts::LinksPastVersion(size, room);
}

QByteArray BuildFirmwareImage(tSystem board, QByteArray source, const tLinkDat& links)
{
    if (!ControlLogicRefusal(board, source.size(), links).isEmpty())
        return {};
    const std::uint32_t offset = BoardDefs[board].LogicOffset;
    // Uses the same condition as the refusal, so a block is written only where it was measured
    // against the room.
    if (offset != 0 && source.size() > qsizetype(offset))
        WriteControlLogic(links, source, offset);
    return source;
}

namespace {

// The one place that knows which value and which check flag a slot carries; null outside 0..90.
template <typename Data> auto SlotOf(Data& data, int slot)
{
    using Text = std::conditional_t<std::is_const_v<Data>, const QString, QString>;
    using Flag = std::conditional_t<std::is_const_v<Data>, const bool, bool>;
    struct Slot
    {
        Text* text = nullptr;
        Flag* flag = nullptr;
    };
    const auto io = [](auto& v) { return Slot{&v.IOName, &v.IOUpdate}; };
    if (slot < 0 || slot >= ParameterSlotCount)
        return Slot{};
    // Slots below FirstInputSlot are parameter settings with their value. All later slots are IO
    // names with their update flag.
    if (slot < FirstInputSlot) {
        auto& p = data.ParmSettings[std::size_t(slot)];
        return Slot{&p.ParmValue, &p.IOUpdate};
    }
    if (slot < MainInputSlot)
        return io(data.InputDefs[std::size_t(slot - FirstInputSlot)]);
    // Slots 63 and 64 take the Kelvor140 IO entries 0 and 1.
    if (slot < FirstOutputSlot)
        return io(data.Kelvor140IODefs[std::size_t(slot - MainInputSlot)]);
    if (slot < MainOutputSlot)
        return io(data.OutputDefs[std::size_t(slot - FirstOutputSlot)]);
    // The Kelvor140's outputs follow its two inputs in the same list, so slot 89 maps to entry 2
    // and slot 90 to entry 3.
    return io(data.Kelvor140IODefs[std::size_t(2 + slot - MainOutputSlot)]);
}

} // namespace

ParameterSlot ParameterSlotEntry(const SetupData& data, int slot)
{
    const auto entry = SlotOf(data, slot);
    // An out-of-range slot gives an empty, unmarked entry. Text and flag are always set together,
    // so checking one covers both.
    return entry.text ? ParameterSlot{*entry.text, *entry.flag} : ParameterSlot{};
}

bool* ParameterSlotFlag(SetupData& data, int slot)
{
    return SlotOf(data, slot).flag;
}

QStringList ParameterLines(const SetupData& data)
{
    QStringList lines;
    for (int slot = 0; slot < ParameterSlotCount; ++slot) {
        const ParameterSlot entry = ParameterSlotEntry(data, slot);
        // Unmarked slots are left out, so slot 7 marked with text "12" gives "MD:7:12" and
        // unmarked slots give nothing.
        if (entry.marked)
            lines.append(QStringLiteral("MD:%1:").arg(slot) + entry.text);
    }
    return lines;
}

QByteArray BuildParameterFile(const QStringList& lines, TextEncoding encoding)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return EncodeText(text, encoding);
}

} // namespace kfm
