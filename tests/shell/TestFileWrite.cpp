#include "FileSizeLimit.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kfm;
using namespace kfm::test;

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("index.idx");
        QCOMPARE(WriteFileWhole(path, "old"), QString());
        QCOMPARE(WriteFileWhole(path, QByteArray(300000, 'n')), QString());
        QCOMPARE(Read(path), QByteArray(300000, 'n'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"index.idx"});
    }

    // Small files wait in a buffer and fail only when flushed; large ones are cut short by the
    // system. Either way the old file stays, nothing else is left, and the reason is the system's.
    void aFullDiskKeepsTheOldFileAndSaysWhy_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("fits a buffer") << 10000;
        QTest::newRow("cut short") << 200000;
    }

    void aFullDiskKeepsTheOldFileAndSaysWhy()
    {
#ifdef Q_OS_WIN
        QSKIP("a per-process file size limit exists on POSIX systems only");
#else
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("setup.kvpf");
        QCOMPARE(WriteFileWhole(path, "the old contents"), QString());
        QString error;
        {
            const FileSizeLimit full(4096);
            QVERIFY(full.set());
            error = WriteFileWhole(path, QByteArray(size, 'x'));
        }
        QCOMPARE(error, QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(Read(path), QByteArray("the old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.kvpf"});
#endif
    }
};

QTEST_GUILESS_MAIN(TestFileWrite)
#include "TestFileWrite.moc"
