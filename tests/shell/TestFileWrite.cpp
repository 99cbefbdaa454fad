#include "FileSizeLimit.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kfm;
#ifndef Q_OS_WIN
using namespace kfm::test; // the file size limit, POSIX only
#endif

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
        QCOMPARE(ErrorText(WriteFileWhole(path, "old")), QString());
        QCOMPARE(ErrorText(WriteFileWhole(path, QByteArray(300000, 'n'))), QString());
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
        QCOMPARE(ErrorText(WriteFileWhole(path, "the old contents")), QString());
        QString error;
        {
            const FileSizeLimit full(4096);
            QVERIFY(full.set());
            error = ErrorText(WriteFileWhole(path, QByteArray(size, 'x')));
        }
        QCOMPARE(error, QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(Read(path), QByteArray("the old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.kvpf"});
#endif
    }

    // Files of a batch have no name until it settles; then each has its name and its bytes, and a
    // file that cannot take its name fails alone, leaving nothing behind.
    void aBatchNamesItsFilesWhenItSettles()
    {
        QTemporaryDir dir;
        WholeFileBatch batch;
        const QStringList names{"a.bin", "b.bin", "c.bin"};
        for (const QString& name : names) {
            auto file = std::make_unique<StagedFile>(dir.filePath(name));
            QVERIFY(OpenForWhole(*file));
            QCOMPARE(ErrorText(WriteAll(*file, name.toLatin1().repeated(1000))), QString());
            batch.add(std::move(file));
        }
        QVERIFY(!batch.full());
        // Until then they wait under no name or a temporary one (as on Windows), never their own.
        for (const QString& name : names)
            QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
        QVERIFY(QDir().mkdir(dir.filePath("b.bin"))); // b can no longer take its name

        const std::vector<WholeFileBatch::Outcome> outcomes = batch.settle();
        QCOMPARE(outcomes.size(), size_t(3));
        for (size_t i = 0; i < outcomes.size(); ++i)
            QCOMPARE(outcomes[i].fileName, dir.filePath(names.at(qsizetype(i))));
        QCOMPARE(outcomes[0].error, QString());
        QVERIFY(!outcomes[1].error.isEmpty());
        QCOMPARE(outcomes[2].error, QString());
        QCOMPARE(Read(dir.filePath("a.bin")), QByteArray("a.bin").repeated(1000));
        QCOMPARE(Read(dir.filePath("c.bin")), QByteArray("c.bin").repeated(1000));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "c.bin"}));
        QVERIFY(batch.isEmpty());
    }

    // A waiting file lies under a name that the next run knows as a leftover (a kill leaves nothing else
    // behind); settled, it replaces the file of its name; dropped unsettled, it leaves nothing.
    void aBatchWaitsUnderLeftoverNamesAndReplaces()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("Kelvor140.kfwf");
        QCOMPARE(ErrorText(WriteFileWhole(target, "old firmware")), QString());
        {
            WholeFileBatch dropped;
            auto file = std::make_unique<StagedFile>(target);
            QVERIFY(OpenForWhole(*file));
            QCOMPARE(ErrorText(WriteAll(*file, "dropped")), QString());
            dropped.add(std::move(file));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kelvor140.kfwf"});

        WholeFileBatch batch;
        for (const QByteArray& bytes : {QByteArray("new firmware"), QByteArray("newer firmware")}) {
            auto file = std::make_unique<StagedFile>(bytes.startsWith("newer") ? dir.filePath("other.bin") : target);
            QVERIFY(OpenForWhole(*file));
            QCOMPARE(ErrorText(WriteAll(*file, bytes)), QString());
            batch.add(std::move(file));
        }
        const QStringList waiting = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(waiting.size(), 3);
        for (const QString& name : waiting)
            QVERIFY2(name == "Kelvor140.kfwf" || IsSaveLeftover(name, "Kelvor140.kfwf") ||
                         IsSaveLeftover(name, "other.bin"),
                     qPrintable(name));
        QCOMPARE(Read(target), QByteArray("old firmware"));
        for (const WholeFileBatch::Outcome& outcome : batch.settle())
            QCOMPARE(outcome.error, QString());
        QCOMPARE(Read(target), QByteArray("new firmware"));
        QCOMPARE(Read(dir.filePath("other.bin")), QByteArray("newer firmware"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Kelvor140.kfwf", "other.bin"}));
    }

    // A save stopped in the instant between its two names leaves `<name>.XXXXXX`; nothing else goes.
    void theLeftoversOfAStoppedSaveGo()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("tokens.ini");
        const QStringList leftovers{"tokens.ini.aB3dE9", "tokens.ini.Q1w2E3"};
        const QStringList kept{"tokens.ini", "tokens.ini.aB3dE", "tokens.ini.aB3dE9x", "tokens.ini.aB-dE9",
                               "other.ini.aB3dE9", "tokens.ini.d\u00e9j\u00e0vu"};
        for (const QString& name : leftovers + kept)
            QVERIFY(WriteFileWhole(dir.filePath(name), "x"));
        RemoveSaveLeftovers(file);
        QStringList expected = kept;
        expected.sort();
        QStringList found = QDir(dir.path()).entryList(QDir::Files);
        found.sort();
        QCOMPARE(found, expected);
    }

    void aBatchIsFullByCountOrBytes()
    {
        QTemporaryDir dir;
        WholeFileBatch byCount;
        for (qsizetype i = 0; i < WholeFileBatch::MaxFiles; ++i) {
            QVERIFY(!byCount.full());
            auto file = std::make_unique<StagedFile>(dir.filePath(QString::number(i)));
            QVERIFY(OpenForWhole(*file));
            byCount.add(std::move(file));
        }
        QVERIFY(byCount.full());
        WholeFileBatch byBytes;
        auto large = std::make_unique<StagedFile>(dir.filePath("large"));
        QVERIFY(OpenForWhole(*large));
        QCOMPARE(ErrorText(WriteAll(*large, QByteArray(WholeFileBatch::MaxBytes, 'l'))), QString());
        byBytes.add(std::move(large));
        QVERIFY(byBytes.full());
    }
};

QTEST_GUILESS_MAIN(TestFileWrite)
#include "TestFileWrite.moc"
