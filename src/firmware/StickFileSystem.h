#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// What StickFile and the parameter file's reader need of the operating system, implemented once per
// system under platform/. Each call that can fail returns an empty text on success, else why it
// failed, naming the path.
namespace kfm::stickfs {

// Creates `path`, which must not exist, with `bytes` and the modification time `modified` (when
// valid), and flushes it to the device. A file left after a failure is the caller's to remove.
QString writeNew(const QString& path, const QByteArray& bytes, const QDateTime& modified);

// Puts `from` in the place of `to`, replacing it in one step, and makes the change reach the device.
QString replace(const QString& from, const QString& to);

// Reads up to `limit` bytes of `path` past the system's cache, from the device itself.
QString readUncached(const QString& path, qsizetype limit, QByteArray& bytes);

// Makes the names in `folder` (a folder just made in it, say) reach the device.
QString flushFolder(const QString& folder);

void remove(const QString& path);

// Why the system cannot reach what is under the name `path`, a link in a loop say, in the system's
// words alone (the caller names the path); empty when it can, or when nothing is there.
QString unreachable(const QString& path);

// A number that stays the same while the volume holding `folder` stays mounted, to notice that a stick
// went away; nothing when the folder is gone.
std::optional<quint64> volumeOf(const QString& folder);

} // namespace kfm::stickfs
