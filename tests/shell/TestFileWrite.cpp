#include "shell/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#endif

using namespace kfm;

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

#ifndef Q_OS_WIN
// The disk runs full at `bytes` for this process: writes past it fail with EFBIG, as they fail with
// ENOSPC on a full disk, instead of ending the process.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit{bytes, m_old.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};
#endif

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
