/*
 * Checks that DownloadSink, given an open file, an expected size and optionally a callback that
 * gets each written block, writes and passes on bytes only up to that size. A piece that would
 * pass the size is refused whole, with tooLong set and an empty reason. When the system refuses a
 * write, the refusal has tooLong clear and carries the system's reason. Each case adds pieces,
 * then reads received() and calls finish(), and only then closes the file to read back what
 * landed.
 */
#include "FileSizeLimit.h"
#include "shell/DownloadSink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kfm;

class TestDownloadSink : public QObject
{
    Q_OBJECT

private slots:
    // Up to the expected size every byte is taken, written and hashed; the piece that would pass it is
    // refused whole, as too long, and so is everything after it.
    void takesNoBytePastTheExpectedSize_data()
    {
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<int>("taken"); // pieces taken before the refusal; all: none refused
        QTest::newRow("exactly") << QList<int>{100, 100, 56} << qint64(256) << 3;
        QTest::newRow("short") << QList<int>{100} << qint64(256) << 1;
        // 100 + 100 = 200 fits in 256, but the third piece would make 257, so only two pieces are
        // taken and received() ends at 200.
        QTest::newRow("one byte past") << QList<int>{100, 100, 57} << qint64(256) << 2;
        QTest::newRow("a byte past, alone") << QList<int>{256, 1, 1} << qint64(256) << 1;
        // With an expected size of zero, even a single byte is too long.
        QTest::newRow("nothing expected") << QList<int>{1} << qint64(0) << 0;
    }
    void takesNoBytePastTheExpectedSize()
    {
        QFETCH(QList<int>, pieces);
        QFETCH(qint64, expected);
        QFETCH(int, taken);
        QTemporaryDir dir;
        QFile file(dir.filePath("f.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QByteArray hashed;
        DownloadSink sink(file, expected, [&](QByteArrayView block) { hashed.append(block); });
        QByteArray sent;
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray piece(pieces[i], char('a' + i));
            const Expected<void, DownloadRefusal> added = sink.add(piece);
            QCOMPARE(added.has_value(), i < taken);
            if (!added) {
                QVERIFY(added.error().tooLong);
                QCOMPARE(added.error().reason, QString());
            } else {
                sent += piece;
            }
        }
        QCOMPARE(sink.received(), qint64(sent.size()));
        // A refused piece does not make finish fail; only the bytes taken before the refusal
        // count.
        QCOMPARE(ErrorText(sink.finish()), QString());
        // Closed before it is reopened read-only to compare what the file holds.
        file.close();
        QCOMPARE(hashed, sent);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sent);
    }

    // A file that takes no more is not a sender that sent too much: the refusal carries the system's reason.
    void aFullDiskIsNotTooLong()
    {
#ifdef Q_OS_WIN
        QSKIP("a file size limit stands in for a full disk, and Windows has none");
#else
        QTemporaryDir dir;
        QFile file(dir.filePath("f.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const qint64 expected = 4 * StreamedFile::BlockBytes;
        DownloadSink sink(file, expected);
        const QByteArray piece(16 * 1024, 'x');
        Expected<void, DownloadRefusal> added;
        {
            // The limit lets the file grow a little past one block, so a write fails well before
            // the expected four blocks are reached.
            test::FileSizeLimit limit(StreamedFile::BlockBytes + 100);
            QVERIFY(limit.set());
            // Stops at the first refusal; reaching the expected size here would mean the limit
            // never took effect.
            while (added && sink.received() < expected)
                added = sink.add(piece);
        }
        QVERIFY(!added);
        QVERIFY(!added.error().tooLong);
        // EFBIG is what POSIX reports when a write would pass the process's file size limit.
        QCOMPARE(added.error().reason, QString::fromLocal8Bit(strerror(EFBIG)));
        // Once the system has refused, later adds keep refusing with the same reason.
        const Expected<void, DownloadRefusal> again = sink.add(piece);
        QVERIFY(!again);
        QCOMPARE(again.error().reason, added.error().reason);
#endif
    }
};

QTEST_GUILESS_MAIN(TestDownloadSink)
#include "TestDownloadSink.moc"
