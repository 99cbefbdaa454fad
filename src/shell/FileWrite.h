#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace kfm {

// Writes a file whole or not at all: a temporary file beside it, flushed to the device, then renamed
// over the real name. Returns an empty text on success, otherwise why the file could not be written,
// in the system's words ("No space left on device").
QString WriteFileWhole(const QString& fileName, const QByteArray& bytes);

// QSaveFile alone is not enough on a full disk: a short write leaves no reason ("Unknown error"),
// and bytes that wait in its buffer fail only in commit(), which then still renames the short file
// into place and says it succeeded. These use it so that neither can happen.

// The system's words for the error `code` (an errno value): "No space left on device".
QString SystemReason(int code);

// Opens `file` unbuffered, so every write reaches the system at once and fails there.
bool OpenForWhole(QSaveFile& file);
// Writes all of `data`, or says why not.
QString WriteAll(QFileDevice& file, QByteArrayView data);
// Flushes the temporary file to the device and only then gives it its name; empty text when done.
// On failure the temporary file is gone and the old file is as it was.
QString CommitWhole(QSaveFile& file);

} // namespace kfm
