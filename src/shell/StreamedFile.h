#pragma once

#include "Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace kfm {

// A download's bytes on their way into an open, unbuffered file. libcurl hands them over in pieces of
// 16 KiB; gathered into blocks, they reach the system in a sixteenth of the writes, and each block is
// passed to `written` (a hash, say) as it is written. Every few megabytes the written part is handed
// to the disk, so that the flush before the file takes its name waits for the last few only.
class StreamedFile final
{
public:
    static constexpr qsizetype BlockBytes = 256 * 1024;
    static constexpr qint64 WriteBehindBytes = 8 * 1024 * 1024;

    // `expectedBytes` (when known) keeps the block of a small file small.
    StreamedFile(QFileDevice& file, qint64 expectedBytes, std::function<void(QByteArrayView)> written = {});
    Q_DISABLE_COPY_MOVE(StreamedFile)

    // On failure, why the file took no more; bytes after a failure are refused with the same reason.
    Expected<> add(QByteArrayView data);
    // Writes what is gathered: done when every byte is in the file (not yet on the disk).
    Expected<> finish();
    qint64 received() const { return m_received; }

private:
    Expected<> writeGathered();

    QFileDevice& m_file;
    std::function<void(QByteArrayView)> m_written;
    QByteArray m_block;
    qsizetype m_blockBytes = BlockBytes;
    qint64 m_received = 0;
    qint64 m_inFile = 0;
    qint64 m_handedToDisk = 0;
    QString m_error;
};

} // namespace kfm
