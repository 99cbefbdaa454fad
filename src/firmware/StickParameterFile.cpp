#include "StickParameterFile.h"

#include "StickContentsTexts.h"
#include "StickFileSystem.h"
#include "setup/SetupFile.h"
#include "setup/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kfm {

namespace T = StickContentsTexts;

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Counted by the line rule of SplitSetupLines, without making the lines.
bool MoreLinesThan(const QString& text, qsizetype limit)
{
    qsizetype lines = 0;
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n && lines <= limit; ++k) {
        const QChar ch = text.at(k);
        if (ch != u'\r' && ch != u'\n')
            continue;
        if (ch == u'\r' && k + 1 < n && text.at(k + 1) == u'\n')
            ++k;
        ++lines;
    }
    if (n > 0 && text.back() != u'\r' && text.back() != u'\n')
        ++lines;
    return lines > limit;
}

ParameterFileContents ParseParameterText(const QString& text, TextEncoding encoding)
{
    ParameterFileContents contents;
    contents.encoding = encoding;
    // The setup file's line rule: a lone LF or CR ends a line as CR LF does.
    const QStringList lines = SplitSetupLines(text);
    std::array<int, ParameterSlotCount> lineOfSlot{};
    const QLatin1StringView prefix("MD:");
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = i + 1;
        qsizetype end = prefix.size();
        while (end < line.size() && IsDigit(line[end]))
            ++end;
        if (!line.startsWith(prefix) || end == prefix.size() || end == line.size() || line[end] != u':') {
            contents.problems.append({number, line, T::NotASlotLine});
            continue;
        }
        // Held at the first value past the last slot, so that no run of digits can overflow it.
        int slot = 0;
        for (qsizetype k = prefix.size(); k < end; ++k)
            slot = std::min(slot * 10 + (line[k].unicode() - u'0'), int(ParameterSlotCount));
        if (slot >= ParameterSlotCount) {
            contents.problems.append({number, line, T::SlotOutOfRange(line.mid(prefix.size(), end - prefix.size()))});
            continue;
        }
        if (lineOfSlot[slot] != 0)
            contents.problems.append({number, line, T::SlotAgain(slot, lineOfSlot[slot])});
        lineOfSlot[slot] = number;
        contents.texts[slot] = line.mid(end + 1);
    }
    return contents;
}

} // namespace

int ParameterFileContents::slotCount() const
{
    return int(std::count_if(texts.begin(), texts.end(), [](const auto& text) { return text.has_value(); }));
}

ParameterFileContents ParseParameterFile(const QByteArray& bytes)
{
    TextEncoding encoding = TextEncoding::Ansi1252;
    const QString text = DecodeText(bytes, encoding);
    return ParseParameterText(text, encoding);
}

ParameterFileRead ReadParameterFile(const QString& path)
{
    ParameterFileRead read;
    // Checked before opening: opening a FIFO waits for a writer, and a device may never end.
    const QFileInfo info(path);
    if (!info.exists()) {
        // A link in a loop is there all the same, only out of reach.
        read.refused = stickfs::unreachable(path);
        if (!read.refused.isEmpty())
            read.status = ParameterFileRead::Refused;
        return read;
    }
    read.status = ParameterFileRead::Refused;
    if (!info.isFile()) {
        read.refused = T::NotARegularFile;
        return read;
    }
    if (info.size() > MaxParameterFileSize) {
        read.refused = T::ParameterFileTooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.refused = file.errorString();
        return read;
    }
    // What was opened may not be what was checked; the read stays bounded either way.
    if (file.isSequential()) {
        read.refused = T::NotARegularFile;
        return read;
    }
    const QByteArray bytes = file.read(MaxParameterFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        read.refused = file.errorString();
        return read;
    }
    if (bytes.size() > MaxParameterFileSize) {
        read.refused = T::ParameterFileTooLarge;
        return read;
    }
    TextEncoding encoding = TextEncoding::Ansi1252;
    const QString text = DecodeText(bytes, encoding);
    // Refused rather than cut: slots given past a cut would look absent from the stick.
    if (MoreLinesThan(text, MaxParameterFileLines)) {
        read.refused = T::ParameterFileTooManyLines(MaxParameterFileLines);
        return read;
    }
    read.status = ParameterFileRead::Read;
    read.contents = ParseParameterText(text, encoding);
    return read;
}

QString EncodingName(TextEncoding encoding)
{
    return T::Encodings[std::size_t(encoding)];
}

} // namespace kfm
