#include "net/Base64FileReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace kfm;

namespace {

constexpr qint64 Block = Base64FileReader::BlockBytes;

// Bytes that differ from block to block and line to line, every value included.
QByteArray Pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 0x2545f491;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// What curl's base64 encoder makes of `bytes`: lines of 76 characters, CR LF between them.
QByteArray Encoded(const QByteArray& bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArrayList lines;
    for (qint64 at = 0; at < text.size(); at += 76)
        lines << text.mid(at, 76);
    return lines.join("\r\n");
}

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("attachment.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Everything the reader gives in reads of at most `room` bytes, until it ends or fails.
QByteArray ReadAll(Base64FileReader& reader, qint64 room, qint64* last = nullptr)
{
    QByteArray all;
    std::vector<char> buffer(std::size_t(room) + 1, '#');
    qint64 got;
    while ((got = reader.read(buffer.data(), room)) > 0) {
        if (got > room || buffer[std::size_t(room)] != '#')
            return "wrote past the room";
        all.append(buffer.data(), got);
    }
    if (last)
        *last = got;
    return all;
}

} // namespace

class TestBase64FileReader : public QObject
{
    Q_OBJECT

private slots:
    void encodesLikeCurl_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("room"); // what curl's buffer has left for one read

        const QList<qint64> sizes{0, 1, 2, 3, 56, 57, 58, Block - 1, Block, Block + 1, 2 * Block + 58};
        for (const qint64 size : sizes) {
            QTest::addRow("%lld bytes, 512 KB reads", size) << size << qint64(512 * 1024);
            QTest::addRow("%lld bytes, 77-byte reads", size) << size << qint64(77);
        }
        for (const qint64 size : {1, 2, 3, 56, 57, 58, 115})
            QTest::addRow("%lld bytes, 1-byte reads", qint64(size)) << qint64(size) << qint64(1);
    }

    void encodesLikeCurl()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, room);
        QTemporaryDir dir;
        const QByteArray bytes = Pattern(size);
        const QByteArray expected = Encoded(bytes);
        Base64FileReader reader(WriteFile(dir, bytes));
        QVERIFY2(reader.open(), qPrintable(reader.errorString()));
        QCOMPARE(reader.encodedSize(), expected.size());
        QCOMPARE(Base64FileReader::EncodedSize(size), expected.size());

        qint64 last = 1;
        QCOMPARE(ReadAll(reader, room, &last), expected);
        QCOMPARE(last, 0);
        QCOMPARE(reader.failure(), Base64FileReader::Failure::None);
        // curl rewinds a part when it starts the transfer over.
        QVERIFY(reader.rewind());
        QCOMPARE(ReadAll(reader, room), expected);
    }

    void aFileThatChangesSizeFailsTheRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<qint64>("readBefore"); // encoded bytes read before the change

        QTest::newRow("cut to half before the first read") << 3 * Block << 3 * Block / 2 << qint64(0);
        QTest::newRow("cut to nothing before the first read") << qint64(1000) << qint64(0) << qint64(0);
        QTest::newRow("cut by one byte after the first block") << 3 * Block << 3 * Block - 1 << qint64(512 * 1024);
        QTest::newRow("one byte more before the first read") << qint64(1000) << qint64(1001) << qint64(0);
        QTest::newRow("one byte more after the first block") << 2 * Block << 2 * Block + 1 << qint64(512 * 1024);
        QTest::newRow("empty, then 5000 bytes before the first read") << qint64(0) << qint64(5000) << qint64(0);
    }

    void aFileThatChangesSizeFailsTheRead()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, newSize);
        QFETCH(qint64, readBefore);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, Pattern(size));
        Base64FileReader reader(path);
        QVERIFY(reader.open());
        std::vector<char> buffer(std::size_t(std::max<qint64>(readBefore, 1)));
        if (readBefore > 0)
            QCOMPARE(reader.read(buffer.data(), readBefore), readBefore);
        QVERIFY(QFile::resize(path, newSize));

        qint64 last = 0;
        const QByteArray rest = ReadAll(reader, 512 * 1024, &last);
        QCOMPARE(last, -1);
        QCOMPARE(reader.failure(), Base64FileReader::Failure::Changed);
        // Never the whole text: an empty file's whole text is nothing, so nothing may come of it either.
        QVERIFY(readBefore + rest.size() < std::max<qint64>(reader.encodedSize(), 1));
        // It stays failed: no later read can finish the part as if nothing happened.
        QCOMPARE(reader.read(buffer.data(), 1), -1);
        QVERIFY(!reader.rewind());
    }

    void aMissingFileDoesNotOpen()
    {
        QTemporaryDir dir;
        Base64FileReader reader(dir.filePath("gone.bin"));
        QVERIFY(!reader.open());
        QVERIFY(!reader.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBase64FileReader)
#include "TestBase64FileReader.moc"
