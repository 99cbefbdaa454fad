#pragma once

#include "Expected.h"
#include "StreamedFile.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace kfm {

// Why a download's sink took no more. A sender that goes on past the size it promised is told apart
// from a file that took no more: the callers say different things about each.
struct DownloadRefusal
{
    bool tooLong = false; // a piece would have gone past the expected size; none of it was written
    QString reason;       // otherwise why the file took no more, in the system's words
};

// Where a download of known size streams to: never a byte past that size (a body without end must not
// fill the disk), every write checked, each block passed to `hash` as it is written, and the written part
// handed to the disk as it goes (StreamedFile). Whether all came, and whether the hash is right, is the
// caller's to judge.
class DownloadSink final
{
public:
    DownloadSink(QFileDevice& file, qint64 expectedBytes, std::function<void(QByteArrayView)> hash = {})
        : m_streamed(file, expectedBytes, std::move(hash)), m_expected(expectedBytes)
    {
    }
    Q_DISABLE_COPY_MOVE(DownloadSink)

    // Takes `data`, or refuses it and everything after with the same refusal.
    Expected<void, DownloadRefusal> add(QByteArrayView data);
    // Writes what is gathered: done when every byte taken is in the file (not yet on the disk).
    Expected<> finish() { return m_streamed.finish(); }
    // The bytes taken so far: never more than expected.
    qint64 received() const { return m_streamed.received(); }

private:
    StreamedFile m_streamed;
    qint64 m_expected = 0;
    Expected<void, DownloadRefusal> m_refused;
};

} // namespace kfm
