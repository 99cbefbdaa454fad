/*
 * Tests StreamedFile, which takes a download in pieces of any size, writes it to an open QFile and
 * passes the same bytes to a callback in blocks of at most BlockBytes. The data-driven test feeds
 * a patterned buffer in fixed-size pieces, then compares both what was passed on and what reached
 * the disk. The other test caps the file size so that a write fails. It then checks that the error
 * is reported once and returned again by every later add or finish.
 */
#include "FileSizeLimit.h"
#include "shell/StreamedFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// On its own, i * 131 repeats every 256 bytes; adding i >> 12 moves that cycle by one every 4096
// bytes. For example, i = 5000 gives 655000 + 1 = 655001, whose low byte is 153.
QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 12)) & 0xFF);
    return bytes;
}

} // namespace

class TestStreamedFile : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the pieces, the file and the blocks passed on hold every byte once, in order, and no
    // block is longer than a block.
    void everyByteOnceInOrder_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qsizetype>("piece");
        QTest::addColumn<qint64>("expected"); // what the caller says the size is; 0: unknown
        QTest::newRow("a small file in one piece") << qint64(200) << qsizetype(200) << qint64(200);
        // Pieces of 16 KiB, size given as unknown (0), and a tail of 5000 bytes into a fourth
        // block.
        QTest::newRow("curl's pieces, blocks and a rest")
            << qint64(3 * StreamedFile::BlockBytes + 5000) << qsizetype(16 * 1024) << qint64(0);
        QTest::newRow("pieces across blocks") << qint64(StreamedFile::BlockBytes * 2 + 1) << qsizetype(100 * 1000)
                                              << qint64(StreamedFile::BlockBytes * 2 + 1);
        QTest::newRow("past the write-behind step")
            << qint64(StreamedFile::WriteBehindBytes + 3) << qsizetype(512 * 1024) << qint64(0);
        // An empty download: the loop adds nothing, yet received must be 0 and finish must still
        // succeed.
        QTest::newRow("nothing") << qint64(0) << qsizetype(1) << qint64(0);
    }
    void everyByteOnceInOrder()
    {
        QFETCH(qint64, size);
        QFETCH(qsizetype, piece);
        QFETCH(qint64, expected);
        const QByteArray bytes = Pattern(size);
        QTemporaryDir dir;
        QFile file(dir.filePath("f.bin"));
        // Opened unbuffered, so each write goes straight to the file instead of waiting in QFile's
        // buffer.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QByteArray passedOn;
        qsizetype longestBlock = 0;
        StreamedFile streamed(file, expected, [&](QByteArrayView block) {
            passedOn.append(block);
            longestBlock = qMax(longestBlock, block.size());
        });
        // The last piece is cut to what is left. For example, 2 * BlockBytes + 1 bytes in pieces
        // of 100000 ends with a short remainder.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            QCOMPARE(ErrorText(streamed.add(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)))),
                     QString());
        QCOMPARE(streamed.received(), size);
        QCOMPARE(ErrorText(streamed.finish()), QString());
        file.close();
        QVERIFY(passedOn == bytes);
        QVERIFY(longestBlock <= StreamedFile::BlockBytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
    }

    // A file that takes no more says so, at the block that failed or at the end, and refuses the rest.
    void aFullDiskIsReported()
    {
#ifdef Q_OS_WIN
        QSKIP("a file size limit stands in for a full disk, and Windows has none");
#else
        QTemporaryDir dir;
        QFile file(dir.filePath("f.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QByteArray passedOn;
        StreamedFile streamed(file, 0, [&](QByteArrayView block) { passedOn.append(block); });
        const QByteArray piece = Pattern(16 * 1024);
        QString why;
        {
            // The cap lets the first block and 100 more bytes in, so writing the second block must
            // fail.
            test::FileSizeLimit limit(StreamedFile::BlockBytes + 100);
            QVERIFY(limit.set());
            // This is at most 40 pieces of 16 KiB and stops at the first error. If every add
            // succeeded, the error has to come from finish, which writes the rest.
            for (int i = 0; i < 40 && why.isEmpty(); ++i)
                why = ErrorText(streamed.add(piece));
            if (why.isEmpty())
                why = ErrorText(streamed.finish());
        }
        QVERIFY(!why.isEmpty());
        // Once it has failed, both add and finish give back that same error text.
        QCOMPARE(ErrorText(streamed.add(piece)), why);
        QCOMPARE(ErrorText(streamed.finish()), why);
        QCOMPARE(passedOn.size(), StreamedFile::BlockBytes); // only what the file took was passed on
#endif
    }
};

QTEST_GUILESS_MAIN(TestStreamedFile)
#include "TestStreamedFile.moc"
