#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kfm {

// One file put onto the stick so that success means the bytes are there: written whole under a
// temporary name beside the target, flushed to the device, renamed over the target, then read back
// past the page cache and compared. A failure at any step leaves nothing under the real name that
// differs from what was meant (an older file is kept until the rename). Each step returns an empty
// text on success, else why it failed.
class StickFile final
{
public:
    StickFile(QString path, QByteArray bytes, QDateTime modified = {});
    ~StickFile();
    StickFile(const StickFile&) = delete;
    StickFile& operator=(const StickFile&) = delete;

    QString writeTemporary();
    QString commit();
    QString verify();

    const QString& path() const { return m_path; }
    const QString& temporaryPath() const { return m_temporary; }

private:
    void discardTemporary();

    QString m_path;
    QByteArray m_bytes;
    QDateTime m_modified; // kept on the target when valid, else the time of writing
    QString m_temporary;
    bool m_committed = false;
};

// The device a folder lies on, to notice that a stick went away and its mount point is now a plain
// folder of another disk; nothing when the folder is gone.
std::optional<quint64> DeviceOf(const QString& folder);

// All steps in one go, for callers without progress display.
QString WriteStickFileVerified(const QString& path, const QByteArray& bytes, const QDateTime& modified = {});

} // namespace kfm
