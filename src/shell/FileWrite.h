#pragma once

#include <QByteArray>
#include <QString>

namespace kfm {

// Writes a file whole or not at all: a temporary file beside it, flushed to the device, then renamed
// over the real name. Returns an empty text on success, otherwise why the file could not be written.
QString WriteFileWhole(const QString& fileName, const QByteArray& bytes);

} // namespace kfm
