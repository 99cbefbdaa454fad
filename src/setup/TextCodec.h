#pragma once

#include "ParmStrings.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// The byte-order mark decides the encoding (UTF-8, UTF-16 LE or BE); without one the bytes are
// Windows-1252 (on Windows the system's ANSI code page). The mark is not part of the returned text.
QString DecodeText(const QByteArray& bytes, TextEncoding& encoding);
// The text in the encoding, preceded by that encoding's byte-order mark (none for Windows-1252).
QByteArray EncodeText(const QString& text, TextEncoding encoding);

} // namespace kfm
