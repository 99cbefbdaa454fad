#pragma once

#include <QStringList>

namespace kfm {

// The encodings a setup file can have: the byte-order mark decides, no mark means the Windows ANSI
// code page of the PCs that write these files.
enum class TextEncoding { Ansi1252, Utf8, Utf16LE, Utf16BE };

// The lines of the setup file last read or about to be written, with the encoding they came in; the
// setup file writer and the stick parameter write both reuse that encoding.
struct ParmStrings
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi1252;
};

} // namespace kfm
