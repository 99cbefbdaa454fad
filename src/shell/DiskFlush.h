#pragma once

#include "Expected.h"

#include <QFileDevice>
#include <QString>

namespace kfm {

// Every call that puts written bytes and names onto the device, and the hint that starts it early: the
// systems differ most here, so each has a source file of its own (linux/, windows/), chosen by the build.

// Flushes what the system holds of `file` to the device, with fsync's own verdict: QSaveFile asks
// for it and ignores the answer, and a disk that runs full behind a delayed allocation says so only
// here.
Expected<> SyncToDevice(QFileDevice& file);
// Flushes the file or folder open as the C runtime descriptor `handle`; the system's error code if not.
Expected<void, int> FlushHandle(int handle);
// Makes the names in `folder` as lasting as the files they name: a rename reaches the disk with its
// folder, and a power cut before that may undo it. Windows writes a folder's names with the folder.
// On failure, the system's reason.
Expected<> FlushFolder(const QString& folder);

// Whether FlushFileSystem() reports the write errors of every file of its file system since `file`
// was opened; only then may one flush stand for many. Never on Windows, which flushes no file system at once.
bool FileSystemFlushReportsErrors();
inline constexpr quint64 UnknownFileSystem = ~quint64(0);
// Which file system holds the open `file`, or UnknownFileSystem.
quint64 FileSystemOf(const QFileDevice& file);
// Flushes all that the file system holding the open `file` keeps to the device.
Expected<> FlushFileSystem(QFileDevice& file);

// Starts the device's write of `length` bytes of `file` from `offset` (to its end when 0) without
// waiting for it, so that the flush before the file takes its name finds little left to do. A hint:
// the flush decides; nothing where the system offers no such call.
void WriteBehind(QFileDevice& file, qint64 offset = 0, qint64 length = 0);
// The same for the whole file at `path`, which is opened for it; a fault there is left to the flush.
void WriteBehind(const QString& path);

} // namespace kfm
