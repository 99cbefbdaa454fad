#pragma once

#include <QString>

#include <functional>

namespace kfm::UpdateArchive {

// Unpacked bytes allowed in one package: a damaged or hostile archive cannot fill the disk.
inline constexpr qint64 MaxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;

// Why an entry named `path` may not be unpacked (absolute, a drive, or climbing out with ".."); empty
// when it may. Both '/' and '\' count as separators: the Windows package is unpacked there.
QString PathProblem(const QString& path);
// Why a symbolic link at `linkPath` may not point at `target` (absolute, or leading out of the folder
// from where the link lies); empty when it may.
QString LinkTargetProblem(const QString& linkPath, const QString& target);

// Reads every entry of a .tar.gz or .zip package without writing anything; empty when all of them
// may be unpacked, else why not.
QString Check(const QString& archivePath);
// Unpacks the package into `folder`, which must not exist yet. Every entry is checked as Check()
// does; on any failure the folder is removed again, so nothing half-unpacked stays. Empty when done.
QString Unpack(const QString& archivePath, const QString& folder, const std::function<bool()>& cancelled = {});

} // namespace kfm::UpdateArchive
