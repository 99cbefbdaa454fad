#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace kfm {

// A file read as the base64 body of a mail part, in the form curl's own base64 encoder gives:
// lines of 76 characters with CR LF between them, none after the last. It reads the file in large
// blocks and encodes each into whole lines at once, so a send fills whole upload buffers instead
// of curl's few hundred bytes per read. The file's size is taken when it is opened; a file that
// then ends early or grows fails the read, so a cut attachment can never pass as a whole one.
class Base64FileReader final
{
public:
    enum class Failure {
        None,
        Unreadable, // the system refused a read; errorString() says why
        Changed,    // the file no longer has the size it had when opened
    };

    static constexpr qint64 LineBytes = 57;                // the bytes of one 76-character line
    static constexpr qint64 BlockBytes = LineBytes * 8192; // the file is read in these

    // The encoded size of `bytes` bytes, CR LF pairs included.
    static qint64 EncodedSize(qint64 bytes);

    explicit Base64FileReader(const QString& path) : m_file(path) {}
    Base64FileReader(const Base64FileReader&) = delete;
    Base64FileReader& operator=(const Base64FileReader&) = delete;

    // False when the file cannot be opened; errorString() says why.
    bool open();
    qint64 encodedSize() const { return EncodedSize(m_size); }
    // Up to `room` bytes of the encoded text into `out`: how many, 0 at the end, -1 on a failure.
    qint64 read(char* out, qint64 room);
    // Back to the first byte, for a transfer that starts over.
    bool rewind();

    Failure failure() const { return m_failure; }
    QString errorString() const { return m_file.errorString(); }

private:
    bool refill();
    bool checkEnd();
    bool fail(Failure failure);

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_consumed = 0; // bytes taken from the file
    std::vector<char> m_block;
    QByteArray m_encoded; // the block as base64 lines, with the CR LF that follows each
    qint64 m_encodedPos = 0;
    bool m_endChecked = false;
    Failure m_failure = Failure::None;
};

} // namespace kfm
