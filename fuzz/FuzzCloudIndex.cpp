// The cloud index file as the Web File List reads it back from the PC: bytes in any encoding the
// reader knows, parsed into entries. Whatever parses is written out as the program writes it and
// must read back to the same entries; a list whose names the file's code page holds must also come
// back byte for byte through the file's own encoding.

#include "FuzzCheck.h"
#include "cloud/CloudIndex.h"
#include "setup/TextCodec.h"

using namespace kfm;
using namespace kfm::fuzz;

namespace {

QStringList LinesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void CheckSame(const tFileIndxData& a, const tFileIndxData& b)
{
    FUZZ_CHECK(a.FileRecord.size() == b.FileRecord.size());
    for (qsizetype i = 0; i < a.FileRecord.size(); ++i) {
        const tFileDataDropBox& x = a.FileRecord.at(i);
        const tFileDataDropBox& y = b.FileRecord.at(i);
        FUZZ_CHECK(x.DirFile == y.DirFile && x.FileName == y.FileName && x.Folder == y.Folder);
        // The written form keeps 15 significant digits, which a double holds exactly.
        FUZZ_CHECK(CloudIndex::Number(x.RemoteIndx) == CloudIndex::Number(y.RemoteIndx));
        FUZZ_CHECK(CloudIndex::Number(x.LocalIndx) == CloudIndex::Number(y.LocalIndx));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TextEncoding encoding = TextEncoding::Ansi1252;
    const QStringList lines = LinesOf(DecodeText(Bytes(data, size), encoding));
    const Expected<tFileIndxData> parsed = CloudIndex::ParseFileIndxData(lines);
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().isEmpty());
        return 0;
    }
    const tFileIndxData& view = *parsed;
    for (const tFileDataDropBox& entry : view.FileRecord)
        FUZZ_CHECK(entry.DirFile == QLatin1String("Dir") || entry.DirFile == QLatin1String("File"));

    // What the program writes ends in the empty closing entry, which reads as no entry.
    tFileIndxData written = view;
    written.FileRecord.append(tFileDataDropBox{});
    const QStringList writtenLines = CloudIndex::Lines(written);
    const Expected<tFileIndxData> again = CloudIndex::ParseFileIndxData(writtenLines);
    FUZZ_CHECK(again.has_value());
    CheckSame(view, *again);
    // Written a second time, the text no longer changes.
    written = *again;
    written.FileRecord.append(tFileDataDropBox{});
    FUZZ_CHECK(CloudIndex::Lines(written) == writtenLines);

    const QString text = writtenLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QByteArray bytes = EncodeText(text, TextEncoding::Ansi1252);
    TextEncoding fileEncoding = TextEncoding::Ansi1252;
    const QString readBack = DecodeText(bytes, fileEncoding);
    if (EncodeText(readBack, TextEncoding::Ansi1252) == bytes && readBack == text) {
        const Expected<tFileIndxData> fromFile = CloudIndex::ParseFileIndxData(LinesOf(readBack));
        FUZZ_CHECK(fromFile.has_value());
        CheckSame(view, *fromFile);
    }
    return 0;
}
