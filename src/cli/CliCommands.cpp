/*
 * Carries out the command-line commands, each as the window's matching action. A setup file is
 * loaded as File Open loads it, stick writes run as a StickWriteJob, and results are printed to
 * `out`. Each command checks the files and folders it was given, then returns an empty text on
 * success or the one message that explains the failure. Listings are tab-separated records, and
 * text read from a stick passes through Field so that it cannot split records or drive the
 * terminal.
 */
#include "CliCommands.h"

#include "CliTexts.h"
#include "firmware/BoardPage.h"
#include "firmware/FirmwareVersion.h"
#include "firmware/StickContentsTexts.h"
#include "firmware/StickWriteJob.h"
#include "links/LinkDataExport.h"
#include "links/LinkTexts.h"
#include "links/MenuDescriptors.h"
#include "platform/Folders.h"
#include "platform/StickListerFactory.h"
#include "setup/SetupFile.h"
#include "setup/SetupTexts.h"
#include "shell/NoDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kfm::CliCommands {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The data as the window holds it after start-up, then the file read into it as "File Open" does.
QString LoadSetup(const QString& fileName, SetupData& data, ParmStrings& strings)
{
    // The data is cleared and the strings made fresh, so nothing from an earlier load remains;
    // with an empty name the command works on the start-up data.
    ClearData(data);
    strings = ParmStrings{};
    if (fileName.isEmpty())
        return {};
    if (const auto error = LoadSysFile(fileName, data, strings))
        return error->message();
    return {};
}

QString RequireFile(const QString& file)
{
    return QFileInfo(file).isFile() ? QString() : CliTexts::NoSuchFile(shown(file));
}

QString RequireFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() ? QString() : CliTexts::NoSuchFolder(shown(folder));
}

// Runs a stick write through to the read-back; a failed one leaves the stick as it was.
QString RunStickJob(StickWriteJob& job, const QString& source, QTextStream& out)
{
    const StickWriteResult& result = job.run();
    if (result.outcome == StickWriteResult::Written) {
        // On success, the path written is printed, not the source.
        out << shown(result.path) << Qt::endl;
        return {};
    }
    if (result.outcome == StickWriteResult::SourceUnreadable)
        return CliTexts::CannotReadFile(shown(source));
    // Refused and failed writes alike: the window's "File Copy Error" with the reason.
    return CliTexts::CopyError(shown(result.path), result.detail);
}

// What a terminal shows as it is: no control or format character, nothing unassigned, no line break.
bool Printable(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    // Line and paragraph separators pass isPrint but would break a record, so they are escaped as
    // well.
    return QChar::isPrint(c) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

// A text as one tab-separated field: its backslashes, its tabs and every character a terminal would
// not just show are escaped, the others by their code point (\x1b, \u202e, \U000e0001), so that fields
// and records stay apart and a text from a stick cannot drive the terminal that shows it.
QString Field(const QString& text)
{
    QString field;
    field.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == u'\\')
            field += QStringLiteral("\\\\");
        else if (c == u'\t')
            field += QStringLiteral("\\t");
        else if (Printable(c))
            field += QStringView(text).sliced(start, i - start + 1);
        else if (c <= 0xFF)
            field += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (c <= 0xFFFF)
            field += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            field += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    return field;
}

QString Reported(const QString& why, const QString& path, QTextStream& out)
{
    // A non-empty reason is the command's failure; otherwise the path of the file made is printed.
    if (!why.isEmpty())
        return why;
    out << shown(path) << Qt::endl;
    return {};
}

} // namespace

QString catalogue(const QString& root, QTextStream& out)
{
    NoDialogs dialogs;
    // Each board's page is activated on the root as the window's board tab does. Every catalogue
    // entry becomes one record: board, path, found or not, and columns 2 to 4 of its row.
    for (int b = 0; b < SystemCount; ++b) {
        const auto board = tSystem(b);
        BoardPage page(board, ApplicationFiles[board], dialogs, BoardPageHooks{});
        page.activate(root);
        for (int i = 0; i < page.entries().size(); ++i) {
            const QString path = page.ListPathFileName + QLatin1Char('/') + page.entries()[i].FileName;
            // Only the first FoundSetEntries entries have a bit in FilesFoundOnPC; later entries
            // count as not found.
            const bool found = i < FoundSetEntries && (page.FilesFoundOnPC & (1u << i));
            // The model's rows begin after FixedRows fixed ones, so entry i is row FixedRows + i.
            const int row = FilesOnPCModel::FixedRows + i;
            QStringList fields{CliTexts::BoardArguments[std::size_t(b)], shown(path),
                               found ? CliTexts::Found : CliTexts::NotFound};
            // Entries not found get three empty fields, so every record has six fields.
            for (int column = 2; column <= 4; ++column)
                fields.append(found ? page.model().cell(row, column) : QString());
            out << fields.join(QLatin1Char('\t')) << Qt::endl;
        }
    }
    return {};
}

QString version(const QString& file, tSystem board, QTextStream& out)
{
    if (const QString why = RequireFile(file); !why.isEmpty())
        return why;
    const QString text = ReadVersionText(file, BoardDefs[board].VersionOffset);
    // An empty version text is taken to mean the file could not be read.
    if (text.isEmpty())
        return CliTexts::CannotReadFile(shown(file));
    out << text << Qt::endl;
    return {};
}

QString StickLine(const StickInfo& stick)
{
    // One record per stick: root, label, file system and total size.
    return QStringList{shown(stick.root), stick.label, stick.fileSystem, QString::number(stick.totalSize)}.join(
        QLatin1Char('\t'));
}

QString sticks(const StickListing& listing, QTextStream& out)
{
    const std::unique_ptr<StickLister> lister = CreatePlatformStickLister(listing);
    for (const StickInfo& stick : lister->sticks())
        out << StickLine(stick) << Qt::endl;
    return {};
}

QString writeFirmware(tSystem board, const QString& file, const QString& stick, const QString& setup, QTextStream& out)
{
    // The firmware file is checked before the stick, and only the first failure is reported.
    for (const QString& why : {RequireFile(file), RequireFolder(stick)}) {
        if (!why.isEmpty())
            return why;
    }
    SetupData data;
    ParmStrings strings;
    // The setup is read only for its link data, which goes into the firmware write; with no setup
    // file, the start-up link data is used.
    if (const QString why = LoadSetup(setup, data, strings); !why.isEmpty())
        return why;
    const auto job = StickWriteJob::firmware(board, file, stick, data.LinkData);
    return RunStickJob(*job, file, out);
}

QString writeParams(const QString& setup, const QString& stick, const SlotMarks& marks, QTextStream& out)
{
    if (const QString why = RequireFolder(stick); !why.isEmpty())
        return why;
    SetupData data;
    ParmStrings strings;
    if (const QString why = LoadSetup(setup, data, strings); !why.isEmpty())
        return why;
    // The marks replace the update marks the file held, so only the slots named on the command
    // line are written.
    ApplySlotMarks(data, marks);
    // The window's parameter write: the marked slots, in the encoding of the setup file read.
    strings.lines = ParameterLines(data);
    const auto job = StickWriteJob::parameters(stick, BuildParameterFile(strings.lines, strings.encoding));
    return RunStickJob(*job, setup, out);
}

QString exportLinks(const QString& setup, const QString& folder, QTextStream& out)
{
    if (const QString why = RequireFolder(folder); !why.isEmpty())
        return why;
    SetupData data;
    ParmStrings strings;
    if (const QString why = LoadSetup(setup, data, strings); !why.isEmpty())
        return why;
    // The error text of the export result decides whether it succeeded; the path printed is the
    // link data file inside the folder.
    return Reported(ErrorText(ExportLinkDataGBClick(data.LinkData, folder)),
                    QDir(folder).filePath(QString::fromLatin1(LinkTexts::LinkDataFileName)), out);
}

QString menuDescriptors(const QString& folder, QTextStream& out)
{
    if (const QString why = RequireFolder(folder); !why.isEmpty())
        return why;
    return Reported(ErrorText(WriteMenuCCodeGBClick(folder)),
                    QDir(folder).filePath(QString::fromLatin1(LinkTexts::MenuDescriptorsFileName)), out);
}

QString normalize(const QString& in, const QString& outFile, QTextStream& out)
{
    SetupData data;
    ParmStrings strings;
    if (const QString why = LoadSetup(in, data, strings); !why.isEmpty())
        return why;
    // The window's save: the lines made from the data, in the encoding the file came in.
    CreateStringListData(data, strings);
    // The output file is not checked beforehand; a failed write reports the file together with the
    // writer's reason.
    if (const Expected<> written = WriteParmStrings(outFile, strings); !written)
        return SetupTexts::CannotWriteFile(shown(outFile), written.error());
    out << shown(outFile) << Qt::endl;
    return {};
}

QStringList StickContentsLines(const StickContents& contents)
{
    namespace T = CliTexts;
    // Records come in a fixed order: one per firmware file, one parameters record, one per problem
    // line of the parameter file, then one per slot whose stick text differs from the setup.
    const auto line = [](const QStringList& fields) { return fields.join(QLatin1Char('\t')); };
    QStringList lines;
    for (const StickFirmware& f : contents.firmware)
        lines.append(
            line({T::FirmwareRecord, T::BoardArguments[std::size_t(f.board)], shown(f.stickPath), f.stickVersion,
                  DosDateText(f.stickDate), DosTimeText(f.stickDate), f.pcVersion, ComparisonText(f.comparison)}));
    const ParameterFileRead& file = contents.parameterFile;
    const bool read = file.status == ParameterFileRead::Read;
    // The parameters record is always written; when no file was read, it says so and gives a slot
    // count of 0.
    lines.append(line({T::ParametersRecord, shown(contents.parameterPath),
                       read ? EncodingName(file.contents.encoding) : T::NoParameterFile,
                       QString::number(read ? file.contents.slotCount() : 0)}));
    for (const ParameterFileProblem& problem : file.contents.problems)
        lines.append(line({T::LineRecord, QString::number(problem.line), Field(problem.text), problem.why}));
    for (const StickSlot& slot : contents.slotRows) {
        if (slot.state != StickSlot::Differs)
            continue;
        lines.append(line({T::SlotRecord, QString::number(slot.slot), slot.group, slot.caption, Field(slot.stickText),
                           Field(slot.setupText), slot.setupMarked ? T::Marked : T::Unmarked}));
    }
    return lines;
}

QString stickInfo(const QString& stick, const QString& setup, const QString& catalogueRoot, QTextStream& out)
{
    if (const QString why = RequireFolder(stick); !why.isEmpty())
        return why;
    SetupData data;
    ParmStrings strings;
    if (const QString why = LoadSetup(setup, data, strings); !why.isEmpty())
        return why;
    // Firmware on the stick is compared with the catalogue under catalogueRoot, and the stick's
    // slots with the loaded setup.
    const StickContents contents = ReadStickContents(stick, CatalogueFirmware(catalogueRoot), data);
    // A parameter file that was not read would leave its slots looking absent: that is no answer.
    if (contents.parameterFile.status == ParameterFileRead::Refused)
        return StickContentsTexts::CannotReadParameterFile(shown(contents.parameterPath),
                                                           contents.parameterFile.refused);
    // Any status other than Refused goes on, and a parameter file that was not read shows up in
    // the parameters record.
    for (const QString& text : StickContentsLines(contents))
        out << text << Qt::endl;
    return {};
}

} // namespace kfm::CliCommands
