/*
 * Turns the setup data into the lines of a setup file and back, and moves those lines between
 * bytes on disk and text. Writing runs CreateStringListData, then EncodeSetupLines or
 * WriteParmStrings. Reading runs LoadSysFile, which bounds and reads the bytes, then
 * ReadSetupBytes, which decodes and splits them, then ReadSetupLines, whose Reader parses the
 * sections in a fixed order. The Reader throws ReadFailure at the first bad line, and
 * ReadSetupLines turns that into a SetupFileError. Because the Reader works on a copy, a failed
 * read changes neither the data nor the stored lines.
 */
#include "SetupFile.h"

#include "SetupTexts.h"
#include "TextCodec.h"
#include "shell/FileWrite.h"

#include <QFile>
#include <QFileInfo>

namespace kfm {

namespace T = SetupTexts;

QString SetupFileError::message() const
{
    if (line <= 0)
        return T::CannotReadFile(fileName, reason);
    return T::CannotReadLine(fileName, line, reason);
}

void CreateStringListData(const SetupData& data, ParmStrings& strings)
{
    QStringList& out = strings.lines;
    out.clear();
    // Without links the list has exactly 101 lines: 17 for the parameters with their keywords, 50
    // for the inputs, 26 for the outputs, 6 for the main board and 2 for the link keywords. Each
    // link adds four.
    out.reserve(101);
    out << T::Parameters;
    for (int p = 0; p < ParameterCount; ++p)
        out << data.ParmSettings[p].ParmValue;
    out << T::EndParameters << T::InputDefs;
    for (const tIOParmSettingsVar& io : data.InputDefs)
        out << io.IOName;
    out << T::EndInputDefs << T::OutputDefs;
    for (const tIOParmSettingsVar& io : data.OutputDefs)
        out << io.IOName;
    out << T::EndOutputDefs << T::Kelvor140IODefs;
    for (const tIOParmSettingsVar& io : data.Kelvor140IODefs)
        out << io.IOName;
    out << T::EndKelvor140IODefs << T::IOLinkDefs;
    for (int o = 0; o < OutputCount; ++o) {
        const tLinkData& link = data.LinkData[o];
        if (!link.isLink())
            continue;
        // A group is four lines: the mark with the 0-based output (for example "IO_LD3"), the
        // input count, the input list and the link line. The reader ignores the number after the
        // mark.
        out << T::LinkGroupMark + QString::number(o) << QString::number(link.Input.size());
        if (link.Input.isEmpty()) {
            out << T::NoInputs;
        } else {
            QString inputs;
            for (std::uint8_t in : link.Input)
                inputs += QString::number(in) + u',';
            out << inputs;
        }
        // The output is written 1-based, so Output 0 gives "1,…", and readGroup subtracts the 1
        // again.
        out << QStringLiteral("%1,%2,%3,%4")
                   .arg(static_cast<unsigned>(link.Output) + 1)
                   .arg(link.Link)
                   .arg(link.SMS)
                   .arg(link.Report);
    }
    out << T::EndIOLinkDefs;
}

namespace {

// Raised inside the reader; turned into a SetupFileError before it leaves this file.
struct ReadFailure
{
    int index; // 0-based line
    QString reason;
};

class Reader
{
public:
    Reader(const QStringList& lines, SetupData& data) : m_lines(lines), m_data(data) {}

    void run()
    {
        int i = 0;
        const int count = static_cast<int>(m_lines.size());
        // All 16 slots are filled, so with 15 parameters written the 16th slot takes the
        // EndParameters line and i ends on InputDefs without a skip.
        if (line(0) == T::Parameters) {
            i = 1;
            for (int p = 0; p < MenuDefCount && i < count - 1; ++p)
                m_data.ParmSettings[p].ParmValue = line(i++);
        }
        i = readNames(i, T::InputDefs, m_data.InputDefs);
        ++i;
        i = readNames(i, T::OutputDefs, m_data.OutputDefs);
        ++i;
        i = readNames(i, T::Kelvor140IODefs, m_data.Kelvor140IODefs);
        ++i;
        // A file without a link section stops here and keeps the old links. A file that ends right
        // after the main board names throws FileEndsEarly from line().
        if (line(i) != T::IOLinkDefs)
            return;
        ++i;
        for (;;) {
            if (i >= count)
                throw ReadFailure{i, T::NoEndOfLinks};
            // The end keyword and the group mark are matched as case-insensitive substrings; any
            // other line is skipped.
            if (line(i).contains(T::EndIOLinkDefs, Qt::CaseInsensitive))
                return;
            if (line(i).contains(T::LinkGroupMark, Qt::CaseInsensitive)) {
                readGroup(i);
                i += 3;
            }
            ++i;
        }
    }

private:
    const QString& line(int i) const
    {
        if (i < 0 || i >= m_lines.size())
            throw ReadFailure{i, T::FileEndsEarly};
        return m_lines.at(i);
    }

    template <std::size_t N> int readNames(int i, const QString& keyword, std::array<tIOParmSettingsVar, N>& names)
    {
        if (line(i) != keyword)
            return i;
        ++i;
        const int count = static_cast<int>(m_lines.size());
        for (std::size_t k = 0; k < N && i < count - 1; ++k)
            names[k].IOName = line(i++);
        return i;
    }

    // A number read the strict way: anything else fails the whole file.
    static int strictNumber(const QString& text, int index)
    {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            throw ReadFailure{index, T::NotANumber(text)};
        return value;
    }

    void readGroup(int i)
    {
        // The count line is read leniently, as a 16-bit signed number.
        const auto c = static_cast<std::int16_t>(line(i + 1).toInt(nullptr, 10));
        const QStringList a = line(i + 2).split(u',');
        const QStringList b = line(i + 3).split(u',');
        // A count line that does not parse reads as 0. One such as 65535 wraps to -1 in the 16-bit
        // cast and is refused here.
        if (c < 0)
            throw ReadFailure{i + 1, T::NegativeCount};
        // More than there are inputs only repeats some; such a list would make a control logic block
        // that runs over the firmware's version number.
        if (c > InputCount)
            throw ReadFailure{i + 1, T::TooManyInputs(c)};
        if (b.size() < 4)
            throw ReadFailure{i + 3, T::TooFewLinkFields};
        // Checked before the number is cut to a byte, so that 257 is refused and not taken for 1.
        const int outputNumber = strictNumber(b[0], i + 3);
        if (outputNumber < 1 || outputNumber > OutputCount)
            throw ReadFailure{i + 3, T::BadOutputNumber(outputNumber)};
        const auto o = static_cast<std::uint8_t>(outputNumber - 1);
        // Extra fields, such as the empty one after the writer's trailing comma, are ignored. For
        // c = 0 the "--" line is never parsed.
        if (a.size() < c)
            throw ReadFailure{i + 2, T::TooFewInputs};
        tLinkData link;
        link.Input.reserve(c);
        for (int k = 0; k < c; ++k) {
            const auto in = static_cast<std::uint8_t>(strictNumber(a[k], i + 2));
            if (in >= InputCount)
                throw ReadFailure{i + 2, T::BadInputNumber(in)};
            link.Input.append(in);
        }
        link.Output = static_cast<std::int8_t>(o);
        link.Link = static_cast<std::uint8_t>(strictNumber(b[1], i + 3));
        link.SMS = static_cast<std::uint8_t>(strictNumber(b[2], i + 3));
        link.Report = static_cast<std::uint8_t>(strictNumber(b[3], i + 3));
        // Only this output's entry is replaced; outputs without a group keep theirs, and a later
        // group for the same output overwrites an earlier one.
        m_data.LinkData[o] = link;
    }

    const QStringList& m_lines;
    SetupData& m_data;
};

void clearAllChecks(SetupData& data)
{
    for (auto& p : data.ParmSettings)
        p.IOUpdate = false;
    SetAllIOUpdate(data, false);
}

} // namespace

std::optional<SetupFileError> ReadSetupLines(const QStringList& lines, SetupData& data, const QString& fileName)
{
    // The data is assigned only after the whole file has parsed.
    SetupData copy = data;
    try {
        Reader(lines, copy).run();
    } catch (const ReadFailure& failure) {
        return SetupFileError{fileName, failure.index + 1, failure.reason};
    }
    clearAllChecks(copy);
    data = std::move(copy);
    return std::nullopt;
}

QStringList SplitSetupLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QChar ch = text.at(k);
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines << text.mid(start, k - start);
        // CR LF counts as one break: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", ""
        // and "b".
        if (ch == u'\r' && k + 1 < n && text.at(k + 1) == u'\n')
            ++k;
        start = k + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

std::optional<SetupFileError> LoadSysFile(const QString& FileName, SetupData& data, ParmStrings& strings)
{
    // Checked before opening: opening a FIFO waits for a writer, and a device may never end.
    const QFileInfo info(FileName);
    // A missing file passes these checks, since its size reads as 0, and then fails at open with
    // the system's message.
    if (info.exists() && !info.isFile())
        return SetupFileError{FileName, 0, T::NotARegularFile};
    if (info.size() > MaxSetupFileSize)
        return SetupFileError{FileName, 0, T::SetupFileTooLarge};
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return SetupFileError{FileName, 0, file.errorString()};
    // What was opened may not be what was checked; the read stays bounded either way.
    if (file.isSequential())
        return SetupFileError{FileName, 0, T::NotARegularFile};
    // Reading one byte past the limit tells an oversized file apart from one of exactly
    // MaxSetupFileSize bytes.
    const QByteArray bytes = file.read(MaxSetupFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return SetupFileError{FileName, 0, file.errorString()};
    if (bytes.size() > MaxSetupFileSize)
        return SetupFileError{FileName, 0, T::SetupFileTooLarge};
    return ReadSetupBytes(bytes, data, strings, FileName);
}

std::optional<SetupFileError> ReadSetupBytes(const QByteArray& bytes, SetupData& data, ParmStrings& strings,
                                             const QString& fileName)
{
    // The detected encoding stays with the lines, so a later write uses the file's own encoding.
    ParmStrings read;
    read.lines = SplitSetupLines(DecodeText(bytes, read.encoding));
    if (auto error = ReadSetupLines(read.lines, data, fileName))
        return error;
    strings = std::move(read);
    return std::nullopt;
}

QByteArray EncodeSetupLines(const ParmStrings& strings)
{
    QString text;
    for (const QString& line : strings.lines)
        text += line + QStringLiteral("\r\n");
    return EncodeText(text, strings.encoding);
}

Expected<> WriteParmStrings(const QString& fileName, const ParmStrings& strings)
{
    return WriteFileWhole(fileName, EncodeSetupLines(strings));
}

} // namespace kfm
