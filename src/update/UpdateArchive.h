#pragma once

#include "shell/Expected.h"

#include <QString>

#include <functional>

namespace kfm::UpdateArchive {

// Unpacked bytes allowed in one package: a damaged or hostile archive cannot fill the disk.
inline constexpr qint64 MaxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;

// Whether an entry named `path` may be unpacked, else why not (absolute, a drive, or climbing out with
// ".."). Both '/' and '\' count as separators: the Windows package is unpacked there.
Expected<> CheckPath(const QString& path);

// Reads every entry of a .tar.gz or .zip package and its data as Unpack() does, without writing
// anything: done when all of them may be unpacked, else why not.
Expected<> Check(const QString& archivePath);
// Unpacks the package into `folder`, which must not exist yet. Every entry is checked as Check()
// does; every file is checked against the size the package gives and the whole tree is flushed to the
// disk. On any failure (a full disk among them) the folder is removed again, so nothing half-unpacked
// stays. On failure, why, with the system's reason where the system gave one.
Expected<> Unpack(const QString& archivePath, const QString& folder, const std::function<bool()>& cancelled = {});

} // namespace kfm::UpdateArchive
