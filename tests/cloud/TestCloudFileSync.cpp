/*
 * Drives the cloud window's session against a store held in memory and a throwaway data folder,
 * and checks what a connect offers, what a download writes and what a later connect then offers.
 * Each test builds a Session and fills the fake store with addFile. It then calls connect to list
 * the store and compare it with the index, and DownloadAllGBClick to fetch what was offered.
 * Between two such rounds a test changes the store's times through touch, or changes the local
 * copies on disk, and the second connect shows what the index recorded. The fake store logs each
 * path it is asked for and the size it was given, so tests can check which files were fetched and
 * in what order.
 */
#include "FakeCloudStore.h"
#include "cloud/CloudFileSync.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"
#include "fakes/FakeDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace kfm;
using namespace kfm::test;

namespace {

// A fixed store time that carries milliseconds, so a test can move it by a single millisecond and
// see whether the comparison notices; it is given in UTC so nothing hangs on the machine's zone.
const QDateTime Monday(QDate(2026, 11, 30), QTime(8, 15, 0, 250), Qt::UTC);

// Yields a marker instead of an empty array when the file cannot be opened, so a missing file
// never compares equal to an expected empty content.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The cloud window's session on a throwaway data folder and a store in memory.
struct Session
{
    // Each Session gets its own folder, removed along with it, so the index and lock files of one
    // test never reach another.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // Shared with the session, so the test keeps direct access to the tree, the failing set and
    // the download log after handing the store over.
    std::shared_ptr<FakeCloudStore> store = std::make_shared<FakeCloudStore>();
    std::unique_ptr<CloudSession> session;

    Session()
    {
        // Built in the constructor body, after the folder and dialogs members exist, because the
        // session is given both.
        session = std::make_unique<CloudSession>(dialogs, dir.path());
        session->setStore(store);
    }
    // The path where a store file is expected to land in the data folder.
    QString local(const QString& relative) const { return dir.filePath(relative); }
    // Presses connect, which lists the store and compares it with the index, and returns how many
    // files that comparison offers.
    int connect()
    {
        session->DropBoxConnectGBClick();
        return session->sync().CountFilesToDownload();
    }
};

} // namespace

class TestCloudFileSync : public QObject
{
    Q_OBJECT

private slots:
    // A first connect finds no index, so every listed file is offered; after a full download an
    // unchanged store offers none.
    void firstConnectOffersAllThenNothing()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/Kelvor140_GPRS.kfwf", "image 140", Monday);
        s.store->addFile("/KelvorIn_mf/KelvorIn.kfwf", "image in", Monday);
        s.store->addFile("/readme.txt", "top", Monday);
        QCOMPARE(s.connect(), 3);
        QCOMPARE(s.session->downloadCaption(), QStringLiteral("3 Files to Download"));
        QVERIFY(s.session->downloadEnabled());
        QCOMPARE(s.session->caption(), texts::WebFileList);
        QCOMPARE(s.session->connLabel(), texts::ConnectedToAccount);
        QVERIFY(!QFile::exists(s.session->sync().indexPath())); // connecting alone writes nothing

        s.session->DownloadAllGBClick();
        // The download's summary is the last text the fake dialogs recorded.
        QCOMPARE(s.dialogs.texts().last(), QStringLiteral("3 Files Downloaded"));
        QCOMPARE(Read(s.local("Kelvor140_mf/Kelvor140_GPRS.kfwf")), QByteArray("image 140"));
        QCOMPARE(Read(s.local("KelvorIn_mf/KelvorIn.kfwf")), QByteArray("image in"));
        QCOMPARE(Read(s.local("readme.txt")), QByteArray("top"));
        QCOMPARE(s.session->downloadCaption(), texts::NoFilesToDownload);
        QVERIFY(!s.session->downloadEnabled());

        // Nothing changed in the store, so the index that the download wrote makes every file
        // count as current.
        QCOMPARE(s.connect(), 0);
        QCOMPARE(s.session->downloadCaption(), QStringLiteral("No Files to Download"));
    }

    // Each row names one change made after a full download, and the store paths that a second
    // download must fetch, in listing order.
    void changesAndMissingFilesAreOfferedAgain_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("fetchedAgain");
        const QStringList a{"/Kelvor140_mf/a.kfwf"};
        QTest::newRow("store time moves forward") << 0 << a;
        // A store time earlier than the recorded one also counts as a change, not only a later
        // one.
        QTest::newRow("store time moves backwards") << 1 << a;
        QTest::newRow("local copy deleted") << 2 << a;
        // Removing the folder removes both of its files, so both are fetched again in the order
        // they are listed.
        QTest::newRow("local copy's folder deleted")
            << 3 << QStringList{"/Kelvor140_mf/a.kfwf", "/Kelvor140_mf/b.kfwf"};
        QTest::newRow("local copy in the top folder deleted") << 4 << QStringList{"/top.kfwf"};
        // After the rename no file of the store's exact name is left on a case-sensitive disk, so
        // the file is offered again.
        QTest::newRow("local copy renamed to another case") << 5 << QStringList{"/top.kfwf"};
    }
    void changesAndMissingFilesAreOfferedAgain()
    {
        QFETCH(int, change);
        QFETCH(QStringList, fetchedAgain);
#ifdef Q_OS_WIN
        if (change == 5)
            QSKIP("Windows' file names do not differ by case alone");
#endif
        Session s;
        s.store->addFile("/Kelvor140_mf/a.kfwf", "a", Monday);
        s.store->addFile("/Kelvor140_mf/b.kfwf", "b", Monday);
        s.store->addFile("/top.kfwf", "t", Monday);
        s.connect();
        s.session->DownloadAllGBClick();
        // Moving the time by one millisecond only is offered again, so the comparison must hold
        // times to the millisecond.
        if (change == 0)
            s.store->touch("/Kelvor140_mf/a.kfwf", Monday.addMSecs(1));
        else if (change == 1)
            s.store->touch("/Kelvor140_mf/a.kfwf", Monday.addDays(-30));
        else if (change == 2)
            QFile::remove(s.local("Kelvor140_mf/a.kfwf"));
        else if (change == 3)
            QDir(s.local("Kelvor140_mf")).removeRecursively();
        else if (change == 4)
            QFile::remove(s.local("top.kfwf"));
        else
            QFile::rename(s.local("top.kfwf"), s.local("TOP.kfwf"));
        QCOMPARE(s.connect(), fetchedAgain.size());
        // Cleared after the second connect, so the log holds only what the second download
        // fetches.
        s.store->downloads.clear();
        s.session->DownloadAllGBClick();
        QCOMPARE(s.store->downloads, fetchedAgain);
    }

    // Names and layouts that a first-match scan or a "Dir" anywhere in a line would get wrong.
    void everyFileLandsInItsOwnFolderAndStaysFetched()
    {
        Session s;
        // Directions.bin holds "Dir" in its name and after.bin follows it, which is the layout the
        // comment above names.
        s.store->addFile("/Kelvor140_mf/Directions.bin", "directions", Monday);
        s.store->addFile("/Kelvor140_mf/after.bin", "after", Monday);
        s.store->addFile("/Kelvor140_mf/same.bin", "same 140", Monday);
        // Two files named same.bin in two folders, with different times; each must keep its own
        // content.
        s.store->addFile("/Kelvor180_mf/same.bin", "same 180", Monday.addSecs(60));
        // A file one level deeper is expected at a top-level folder named after its sub-folder, as
        // the later Read of old/x.bin shows.
        s.store->addFile("/Kelvor180_mf/old/x.bin", "sub", Monday);
        // Listed after the sub-folder, yet it must land in Kelvor180_mf and not in old.
        s.store->addFile("/Kelvor180_mf/late.bin", "listed after its sub-folder", Monday);
        QCOMPARE(s.connect(), 6);
        s.session->DownloadAllGBClick();
        QCOMPARE(Read(s.local("Kelvor140_mf/Directions.bin")), QByteArray("directions"));
        QCOMPARE(Read(s.local("Kelvor140_mf/after.bin")), QByteArray("after"));
        QCOMPARE(Read(s.local("Kelvor140_mf/same.bin")), QByteArray("same 140"));
        QCOMPARE(Read(s.local("Kelvor180_mf/same.bin")), QByteArray("same 180"));
        QCOMPARE(Read(s.local("old/x.bin")), QByteArray("sub"));
        QCOMPARE(Read(s.local("Kelvor180_mf/late.bin")), QByteArray("listed after its sub-folder"));
        // Every file, including the one in the sub-folder, was recorded in the index, so nothing
        // is offered again.
        QCOMPARE(s.connect(), 0);
    }

    // The bar moves with the bytes of each file against its listed size, and a large file reports a
    // thousandth at most once, so the window is not flooded with progress events.
    void progressFollowsTheBytesOfEachFile()
    {
        Session s;
        // Three thousand blocks of 1024 bytes; the fake store reports after every block, so the
        // session receives 3000 calls for this file and has to thin them out.
        s.store->addFile("/Kelvor140_mf/big.kfwf", QByteArray(3000 * 1024, 'b'), Monday);
        s.store->addFile("/Kelvor140_mf/small.kfwf", QByteArray(4 * 1024, 's'), Monday);
        QCOMPARE(s.connect(), 2);
        QList<std::pair<qint64, qint64>> reported;
        QObject::connect(s.session.get(), &CloudSession::progress, [&](qint64 done, qint64 total) {
            reported.append({done, total});
        });
        s.session->DownloadAllGBClick();

        const auto big =
            std::find_if(reported.cbegin(), reported.cend(), [](const auto& r) { return r.second == 3000 * 1024; });
        QVERIFY(big != reported.cend());
        QCOMPARE(big->first, 1024); // the first block, not the whole file at once
        const qsizetype bigReports =
            std::count_if(reported.cbegin(), reported.cend(), [](const auto& r) { return r.second == 3000 * 1024; });
        // The upper bound of 1001 follows the rule of one report per thousandth at most; the lower
        // bound of 500 fails if the session drops most of them.
        QVERIFY2(bigReports <= 1001 && bigReports >= 500, qPrintable(QString::number(bigReports)));
        // The small file is fetched last, and its final report is its full size.
        QCOMPARE(reported.last(), (std::pair<qint64, qint64>(4 * 1024, 4 * 1024)));
        // Four blocks are far fewer than a thousand steps, so each one is passed on, and the first
        // is passed exactly once.
        QCOMPARE(std::count(reported.cbegin(), reported.cend(), std::pair<qint64, qint64>(1024, 4 * 1024)), 1);
    }

    void aFailedDownloadIsOfferedAgainAndNamed()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/good.kfwf", "good", Monday);
        s.store->addFile("/Kelvor140_mf/bad.kfwf", "bad", Monday);
        s.store->failing.insert("/Kelvor140_mf/bad.kfwf");
        s.connect();
        s.session->DownloadAllGBClick();
        // The summary gives the count and then names each failed file with the store's error text.
        QVERIFY(s.dialogs.texts().last().startsWith("1 Files Downloaded"));
        QVERIFY(s.dialogs.texts().last().contains("bad.kfwf: the connection broke"));
        // A failed fetch leaves no file behind.
        QVERIFY(!QFile::exists(s.local("Kelvor140_mf/bad.kfwf")));
        QCOMPARE(s.session->downloadCaption(), QStringLiteral("1 File to Download"));

        // Now both files fail; good.kfwf gets a later store time so that it is offered again.
        s.store->failing.insert("/Kelvor140_mf/good.kfwf");
        s.store->touch("/Kelvor140_mf/good.kfwf", Monday.addDays(1));
        QCOMPARE(s.connect(), 2);
        s.session->DownloadAllGBClick();
        QVERIFY(s.dialogs.texts().last().startsWith("No Files Downloaded"));
        // The progress bar is still visible after a download in which nothing succeeded.
        QVERIFY(s.session->progressVisible());
        QCOMPARE(Read(s.local("Kelvor140_mf/good.kfwf")), QByteArray("good")); // the old copy stays
    }

    // Each row gives a name the store might list and how it must appear in the warning; the
    // control character is shown by its code point.
    void namesThatAreNoPlainFileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("climbs out") << ".."
                                    << "..";
        QTest::newRow("a colon") << "a:b.bin"
                                 << "a:b.bin";
        QTest::newRow("a backslash") << "a\\b.bin"
                                     << "a\\b.bin";
        QTest::newRow("a control character") << "a\tb.bin"
                                             << "a<U+0009>b.bin";
    }
    void namesThatAreNoPlainFileNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        Session s;
        // Built by hand and appended next to fine.bin in the tree's first folder, with a size of 1
        // and no hash.
        CloudItem bad{name, false, "/Kelvor140_mf/" + name, Monday, {}, 1, {}};
        s.store->addFile("/Kelvor140_mf/fine.bin", "fine", Monday);
        s.store->tree[0].children.append(bad);
        // Only fine.bin is offered; the refused name is reported in a dialog during the connect
        // itself.
        QCOMPARE(s.connect(), 1);
        QVERIFY(s.dialogs.texts().last().contains(shown));
        s.session->DownloadAllGBClick();
        // the folder, the index and its lock
        QCOMPARE(QDir(s.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
    }

    // Rows marked false are device names, with or without an extension or a space, characters
    // Windows reserves, and names ending in a dot or space; rows marked true come close to these
    // but are allowed.
    void namesWindowsCannotStore_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        for (const char* name :
             {"con",      "PRN", "Aux", "nul",  "COM1", "com9", "LPT1", "lpt9",  "CON.txt", "nul.tar.gz",
              "NUL .bin", "a<b", "a>b", "a\"b", "a|b",  "a?b",  "a*b",  "name.", "name ",   "..."})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
        // A superscript digit after COM is refused as well.
        QTest::newRow("COM and a superscript digit") << u"COM\u00B9.bin"_qs << false;
        for (const char* name :
             {"console.txt", "COM10", "lpt", "nul_x.bin", "a.con", "CON-1.bin", " lead.bin", "a b.c", "Kelvor140_mf"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
    }
    void namesWindowsCannotStore()
    {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        // WindowsCanStore is checked on every platform, on the name alone.
        QCOMPARE(CloudFileSync::WindowsCanStore(name), stored);
    }

    // One sync of a catalogue at a time: while one window holds it from its connection until it
    // closes, another session of the catalogue (a second window, kelvor-fwm) says so and lists nothing.
    void aSecondSyncOfTheCatalogueIsRefused()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/a.kfwf", "a", Monday);
        QCOMPARE(s.connect(), 1);
        // A second session on the same data folder, with its own dialogs, sharing the same store.
        FakeDialogs dialogs;
        CloudSession other(dialogs, s.dir.path());
        other.setStore(s.store);
        other.DropBoxConnectGBClick();
        // The first session holds the catalogue from its connect, so the second is refused and
        // shows that same error in its dialog.
        QVERIFY(other.lastError().startsWith("Another sync of this catalogue is running (process "));
        QCOMPARE(dialogs.texts().last(), other.lastError());
        QVERIFY(other.tree().isEmpty());
        QVERIFY(!other.downloadEnabled());

        // Closing releases the hold: the second session can now connect, and after that the first
        // one is refused.
        s.session->CloseGBClick();
        other.DropBoxConnectGBClick();
        QCOMPARE(other.lastError(), QString());
        QCOMPARE(other.sync().CountFilesToDownload(), 1);
        s.session->DropBoxConnectGBClick();
        QVERIFY(s.session->lastError().startsWith("Another sync"));
    }

    void theListedSizeReachesTheDownload()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/a.kfwf", "12345", Monday);
        s.store->addFile("/b.txt", "", Monday);
        QCOMPARE(s.connect(), 2);
        s.session->DownloadAllGBClick();
        QCOMPARE(s.store->askedSizes.value("/Kelvor140_mf/a.kfwf"), qint64(5));
        // The empty file's listed size of zero must reach the fetch too; the default of -1 tells a
        // missing entry apart from a zero.
        QCOMPARE(s.store->askedSizes.value("/b.txt", -1), qint64(0));
    }

    // What cannot be used is named in the window, at every connect; the rest is fetched once, and two
    // store folders of one name never write into one folder on the PC.
    void entriesThatCannotBeUsedAreNamed()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/good.kfwf", "good", Monday);
        // No modified time.
        s.store->addFile("/Kelvor140_mf/notime.kfwf", "no time", QDateTime());
        s.store->addFile("/Kelvor140_mf/nosize.kfwf", "no size", Monday);
        // Sets the size of the entry just added, nosize.kfwf, afterwards, because addFile takes
        // the size from the content.
        s.store->tree[0].children.last().size = -1;
        s.store->addFile("/A_mf/fw/x.bin", "A", Monday);
        // fw and FW differ only in case and would share one folder on the PC; A_mf/fw, listed
        // first, is used and B_mf/FW is named.
        s.store->addFile("/B_mf/FW/x.bin", "B", Monday.addDays(1));
        s.store->addFile("/B_mf/FW/y.bin", "B too", Monday);
        // A top-level store file that carries the index's own name is named and never fetched.
        s.store->addFile("/" + texts::IndexFileName, "not the index", Monday);
        // Differs from good.kfwf only in case, so it is named and good.kfwf keeps its content.
        s.store->addFile("/Kelvor140_mf/GOOD.kfwf", "good in capitals", Monday);
        // A direction override would turn the rest of its line around: it is shown by its code.
        s.store->addFile(u"/Kelvor140_mf/ab\u202Ecd.bin"_qs, "turned", Monday);
        const QStringList named{"/Kelvor140_mf/notime.kfwf",
                                "/Kelvor140_mf/nosize.kfwf",
                                "/A_mf/fw",
                                "/B_mf/FW",
                                "/" + texts::IndexFileName,
                                "/Kelvor140_mf/GOOD.kfwf",
                                "/Kelvor140_mf/ab<U+202E>cd.bin: the name is no plain file name"};
        // Run 0 offers the two usable files and downloads them, run 1 offers none, and both runs
        // show the same single warning.
        for (int run = 0; run < 2; ++run) {
            s.dialogs.shown.clear();
            QCOMPARE(s.connect(), run == 0 ? 2 : 0);
            const QStringList warnings = s.dialogs.texts().filter(texts::NotUsedHeading);
            QCOMPARE(warnings.size(), 1);
            for (const QString& name : named)
                QVERIFY2(warnings.first().contains(name), qPrintable(warnings.first()));
            QCOMPARE(s.session->sync().unusable().size(), named.size() - 1); // one line for the two folders
            if (run == 0)
                s.session->DownloadAllGBClick();
        }
        QCOMPARE(Read(s.local("fw/x.bin")), QByteArray("A"));
        QCOMPARE(Read(s.local("Kelvor140_mf/good.kfwf")), QByteArray("good"));
        QVERIFY(!QFile::exists(s.local("fw/y.bin")));
        // The index records the fw folder once, whatever its case.
        QCOMPARE(QString::fromLatin1(Read(s.session->sync().indexPath())).count("Dir:fw:", Qt::CaseInsensitive), 1);
        QVERIFY(Read(s.session->sync().indexPath()).startsWith("Dir:Kelvor:"));
    }

    void aDamagedIndexOffersEverythingAgain()
    {
        Session s;
        s.store->addFile("/Kelvor140_mf/a.kfwf", "a", Monday);
        s.connect();
        s.session->DownloadAllGBClick();
        QFile index(s.session->sync().indexPath());
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Overwrites the index so that its second line holds a local time that is not a number.
        index.write("Dir:Kelvor: 0: 0\r\nFile:a.kfwf: not a number: 0\r\n");
        index.close();
        // A damaged index is reported and treated as if there were none, so the one file is
        // offered again.
        QCOMPARE(s.connect(), 1);
        QVERIFY(s.dialogs.texts().contains(u"the index file is damaged (line 2 holds a time that is not a number): "
                                           u"every file of the store is offered again."_qs));
    }

    void closeDisconnectsAndAsksForTheCatalogue()
    {
        Session s;
        s.connect();
        bool closed = false;
        QObject::connect(s.session.get(), &CloudSession::closed, [&] { closed = true; });
        s.session->CloseGBClick();
        // The signal comes from inside CloseGBClick, since the check follows it directly with no
        // event loop running.
        QVERIFY(closed);
        QCOMPARE(s.session->connLabel(), texts::NotConnected);
    }
};

QTEST_GUILESS_MAIN(TestCloudFileSync)
#include "TestCloudFileSync.moc"
