/*
 * Compares what a stick carries with the PC's firmware files and the setup on display, reading but
 * never writing the stick. ReadStickContents first decides whether the stick root is a folder,
 * then for each board reads version and last-write time of the stick's file and of the PC file and
 * compares them, reads the parameter file only when the stick is there, and finally pairs every
 * parameter slot with the setup's text via CompareSlots. NameOfSlot names a slot from the menu
 * table or the IO names table, depending on which slot range it falls in. The remaining functions
 * choose the PC file a board is held against and turn the results into display text.
 */
#include "StickContents.h"

#include "BoardPage.h"
#include "StickContentsTexts.h"
#include "setup/SetupTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kfm {

namespace T = StickContentsTexts;

namespace {

// The row of IODefaultNames and the block of the IO names list of an IO slot.
SlotName IOName(int defaultRow, tIOBlock block)
{
    // Group from the IO block names, caption from the label of the given IODefaultNames row.
    return {QString::fromLatin1(IOBlockNames[std::size_t(block)]), IODefaultNames[std::size_t(defaultRow)].Label};
}

bool IsVersion(const QString& text)
{
    // "c1.c2c3" of VersionText; "X.XX" (too short for a version) and an unreadable file's "" are not.
    static const QRegularExpression shape(QStringLiteral("^[0-9]\\.[0-9-]{2}$"));
    // "1.23" and "7.--" match; "X.XX" fails on its letters and "" on its length.
    return shape.match(text).hasMatch();
}

StickFirmware ReadFirmware(tSystem board, const QString& stickRoot, bool stickFound, const QString& pcPath)
{
    StickFirmware firmware;
    firmware.board = board;
    firmware.stickPath = StickFirmwarePath(stickRoot, board);
    firmware.pcPath = pcPath;
    const std::uint32_t offset = BoardDefs[board].VersionOffset;
    // As the catalogue reads a PC file: four bytes at the board's offset, and the last-write time.
    firmware.onStick = stickFound && QFileInfo(firmware.stickPath).isFile();
    if (firmware.onStick) {
        firmware.stickVersion = ReadVersionText(firmware.stickPath, offset);
        firmware.stickDate = FileDosDateTime(firmware.stickPath);
    }
    // An empty pcPath means there is no PC file to compare with.
    firmware.onPC = !pcPath.isEmpty() && QFileInfo(pcPath).isFile();
    if (firmware.onPC) {
        firmware.pcVersion = ReadVersionText(pcPath, offset);
        firmware.pcDate = FileDosDateTime(pcPath);
    }
    // Without the stick nothing is missing from it: there is nothing to compare.
    firmware.comparison = !stickFound        ? FirmwareComparison::Unknown
                          : firmware.onStick ? CompareVersions(firmware.stickVersion, firmware.pcVersion)
                                             : FirmwareComparison::Missing;
    return firmware;
}

} // namespace

FirmwareComparison CompareVersions(const QString& stickVersion, const QString& pcVersion)
{
    // E.g. a missing PC file leaves pcVersion empty, so the result is Unknown rather than Newer.
    if (!IsVersion(stickVersion) || !IsVersion(pcVersion))
        return FirmwareComparison::Unknown;
    // Compared as shown: the version is the number's first three digits, so two numbers that show
    // alike are the same version. A missing digit ('-') sorts below every digit.
    const int order = QString::compare(stickVersion, pcVersion);
    return order < 0 ? FirmwareComparison::Older : order > 0 ? FirmwareComparison::Newer : FirmwareComparison::Same;
}

SlotName NameOfSlot(int slot)
{
    // Out-of-range slots get an empty group and caption.
    if (slot < 0 || slot >= ParameterSlotCount)
        return {};
    // Slot ranges in order: menu slots, board inputs, main-board inputs, board outputs, main-board
    // outputs.
    if (slot < FirstInputSlot) {
        const tMenuDefInfo& info = MenuDefInfo[std::size_t(slot)];
        return {QString::fromLatin1(MenuDefGroups[std::size_t(info.Group)]), QString::fromLatin1(info.Caption)};
    }
    if (slot < MainInputSlot) {
        const int k = slot - FirstInputSlot;
        // k / InputsPerBoard picks the block counting from ioKvIn1, while k itself is the
        // IODefaultNames row.
        return IOName(k, tIOBlock(ioKvIn1 + k / InputsPerBoard));
    }
    if (slot < FirstOutputSlot)
        return IOName(MainBoardDefaultRow + slot - MainInputSlot, ioKelvor140);
    if (slot < MainOutputSlot) {
        const int k = slot - FirstOutputSlot;
        return IOName(OutputDefaultRow + k, tIOBlock(ioKvOut1 + k / OutputsPerBoard));
    }
    // Main-board outputs start two rows past MainBoardDefaultRow in IODefaultNames.
    return IOName(MainBoardDefaultRow + 2 + slot - MainOutputSlot, ioKelvor140);
}

QString ShownSlotText(int slot, const QString& text)
{
    // One bullet per character, so only the length of the password shows.
    return slot == tmdPassword ? QString(text.size(), SetupTexts::PasswordBullet) : text;
}

QList<StickSlot> CompareSlots(const ParameterFileContents& file, const SetupData& setup)
{
    QList<StickSlot> rows;
    rows.reserve(ParameterSlotCount);
    for (int slot = 0; slot < ParameterSlotCount; ++slot) {
        const ParameterSlot entry = ParameterSlotEntry(setup, slot);
        const std::optional<QString>& onStick = file.texts[std::size_t(slot)];
        const SlotName name = NameOfSlot(slot);
        StickSlot row;
        row.slot = slot;
        row.group = name.group;
        row.caption = name.caption;
        // The state is decided on the raw texts, before bullets, so a changed password still shows
        // as Differs.
        row.state = !onStick ? StickSlot::NotOnStick : *onStick == entry.text ? StickSlot::Same : StickSlot::Differs;
        row.stickText = onStick ? ShownSlotText(slot, *onStick) : QString();
        row.setupText = ShownSlotText(slot, entry.text);
        row.setupMarked = entry.marked;
        rows.append(row);
    }
    return rows;
}

StickContents ReadStickContents(const QString& stickRoot, const std::array<QString, SystemCount>& pcFirmware,
                                const SetupData& setup)
{
    StickContents contents;
    contents.stickRoot = stickRoot;
    // An empty root never counts as a stick.
    contents.stickFound = !stickRoot.isEmpty() && QFileInfo(stickRoot).isDir();
    for (int b = 0; b < SystemCount; ++b)
        contents.firmware[std::size_t(b)] =
            ReadFirmware(tSystem(b), stickRoot, contents.stickFound, pcFirmware[std::size_t(b)]);
    // The path is kept even without a stick, so the summary can name it.
    contents.parameterPath = StickParameterPath(stickRoot);
    // Without the stick its paths would name folders of another disk (the system's root for none).
    if (contents.stickFound)
        contents.parameterFile = ReadParameterFile(contents.parameterPath);
    // Slot rows are built for every slot even without a stick, from the default-constructed read.
    contents.slotRows = CompareSlots(contents.parameterFile.contents, setup);
    return contents;
}

std::array<QString, SystemCount> CatalogueFirmware(const QString& catalogueRoot, const tApplicationFiles& table)
{
    std::array<QString, SystemCount> files;
    QString root = catalogueRoot;
    // Adds the separator once: "C:/cat" becomes "C:/cat/"; an empty root stays empty and the path
    // is relative.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    for (int b = 0; b < SystemCount; ++b) {
        // The one entry each board's list holds; the board page lists it from the same place.
        if (!table[std::size_t(b)].isEmpty())
            files[std::size_t(b)] = root + QString::fromLatin1(CatalogueFolders[std::size_t(b)]) + QLatin1Char('/') +
                                    table[std::size_t(b)].first().FileName;
    }
    return files;
}

QString PageFirmware(const BoardPage& page, const QString& catalogueRoot)
{
    // An explicit selection on the page wins over the catalogue file.
    if (!page.SourceFile.isEmpty())
        return page.SourceFile;
    // A table holding only this page's entries makes CatalogueFirmware give the same path the page
    // lists.
    tApplicationFiles table;
    table[std::size_t(page.board())] = page.entries();
    return CatalogueFirmware(catalogueRoot, table)[std::size_t(page.board())];
}

QString ComparisonText(FirmwareComparison comparison)
{
    // Indexed by the enum's value, so the enum's order must match the order of Comparisons.
    return T::Comparisons[std::size_t(comparison)];
}

QString ParameterFileSummary(const StickContents& contents)
{
    if (!contents.stickFound)
        return T::NoStickFolder.arg(QDir::toNativeSeparators(contents.stickRoot));
    const QString path = QDir::toNativeSeparators(contents.parameterPath);
    const ParameterFileRead& read = contents.parameterFile;
    // Missing and Refused return here; only a read file goes on to the summary.
    switch (read.status) {
    case ParameterFileRead::Missing:
        return T::ParameterFileMissing(path);
    case ParameterFileRead::Refused:
        return T::CannotReadParameterFile(path, read.refused);
    case ParameterFileRead::Read:
        break;
    }
    return T::ParameterFileSummary(path, EncodingName(read.contents.encoding), read.contents.slotCount(),
                                   int(read.contents.problems.size()));
}

QStringList ParameterFileProblems(const StickContents& contents)
{
    QStringList texts;
    // One line per problem, in the order the file's reading recorded them.
    for (const ParameterFileProblem& problem : contents.parameterFile.contents.problems)
        texts.append(T::ProblemLine(problem.line, problem.text, problem.why));
    return texts;
}

} // namespace kfm
