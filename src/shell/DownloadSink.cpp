/*
 * Passes download pieces to the streamed file, and keeps the first refusal for every later piece
 * once a piece overruns the size or fails to write.
 */
#include "DownloadSink.h"

namespace kfm {

Expected<void, DownloadRefusal> DownloadSink::add(QByteArrayView data)
{
    if (!m_refused)
        return m_refused;
    // With 100 bytes expected and 90 received, a 20-byte piece is refused whole as tooLong, and
    // none of it is written.
    if (data.size() > m_expected - m_streamed.received())
        m_refused = Unexpected(DownloadRefusal{true, {}});
    else if (Expected<> added = m_streamed.add(data); !added)
        m_refused = Unexpected(DownloadRefusal{false, std::move(added).error()});
    return m_refused;
}

} // namespace kfm
