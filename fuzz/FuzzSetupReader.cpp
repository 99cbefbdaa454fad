// The setup file reader on any bytes, in whichever of the four encodings the mark selects. A file
// that reads is saved and read again: in its own encoding the data must come back unchanged, and in
// every encoding a second save must give the bytes of the first.

#include "FuzzCheck.h"
#include "setup/TextCodec.h"

using namespace kfm;
using namespace kfm::fuzz;

namespace {

constexpr TextEncoding Encodings[] = {TextEncoding::Ansi1252, TextEncoding::Utf8, TextEncoding::Utf16LE,
                                      TextEncoding::Utf16BE};

bool NoChecks(const SetupData& data)
{
    for (const auto& p : data.ParmSettings)
        if (p.IOUpdate)
            return false;
    for (const auto& io : data.InputDefs)
        if (io.IOUpdate)
            return false;
    for (const auto& io : data.OutputDefs)
        if (io.IOUpdate)
            return false;
    for (const auto& io : data.Kelvor140IODefs)
        if (io.IOUpdate)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    SetupData read;
    ParmStrings strings;
    if (!ReadSetup(bytes, read, strings))
        return 0;
    TextEncoding found = TextEncoding::Ansi1252;
    FUZZ_CHECK(strings.lines == SplitSetupLines(DecodeText(bytes, found)));
    FUZZ_CHECK(strings.encoding == found);
    FUZZ_CHECK(NoChecks(read));

    for (const TextEncoding encoding : Encodings) {
        const QByteArray saved = SavedBytes(read, encoding);
        SetupData again;
        ParmStrings againStrings;
        FUZZ_CHECK(ReadSetup(saved, again, againStrings)); // what the program saves, it reads
        FUZZ_CHECK(againStrings.encoding == encoding);
        FUZZ_CHECK(again.ParmSettings[tmdHeading].ParmValue == QStringLiteral("EndParameters"));
        FUZZ_CHECK(again.LinkData == read.LinkData); // numbers survive every encoding
        // In its own encoding every text comes back as it was read; in another, what the encoding
        // lacks is replaced at the first save, and a second save gives the same bytes.
        if (encoding == strings.encoding)
            FUZZ_CHECK(SavedLines(again) == SavedLines(read));
        FUZZ_CHECK(SavedBytes(again, encoding) == saved);
    }
    return 0;
}
