/*
 * Checks how the cloud store lists a served tree and downloads its files, against a local peer
 * that can be told to page, corrupt, cut off, misreport or loop. Listings are compared line by
 * line with a tree built straight from the served folder, and downloads byte by byte with the
 * source file. The failure tests check the error text, that no secret is in it, and that the
 * target folder holds afterwards just what it held before. Most then clear the fault and repeat
 * the call to show the failure was the fault's alone. Each store starts with an access token the
 * peer accepts, so no sign-in takes place.
 */
#include "CloudStoreFixture.h"
#include "FileSizeLimit.h"
#include "cloud/CloudContentHash.h"
#include "net/DropboxListing.h"
#include "shell/FileWrite.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace kfm;
using namespace kfm::test;

namespace {

// The one access token the peer accepts; every store here starts with it and with no refresh
// token.
const QString Access = "sl.peer-access-token-1207";

// The tree as the store must show it, read from the served folder itself: items in name order, a
// folder with its items, files with their size, content hash and the time the side file gives.
QList<CloudItem> ExpectedTree(const QString& folder, const QString& path, const QJsonObject& times)
{
    QList<CloudItem> items;
    // Hidden entries are included so that none the peer serves is left out of the expected tree.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(names.begin(), names.end()); // by code unit, as the peer sorts
    for (const QString& name : names) {
        const QFileInfo info(folder + '/' + name);
        CloudItem item;
        item.name = name;
        item.path = path + '/' + name;
        item.folder = info.isDir();
        if (item.folder) {
            // A folder carries its children and keeps size, hash and time at their defaults.
            item.children = ExpectedTree(info.filePath(), item.path, times);
        } else {
            const QByteArray bytes = ReadBytes(info.filePath());
            item.size = bytes.size();
            // The hash is taken from the bytes on disk with the same CloudContentHash the
            // listing's value is compared by.
            item.contentHash = QString::fromLatin1(CloudContentHash::of(bytes));
            // times maps each path from the root, such as /readme.txt, to an ISO time; a path not
            // in it gives an empty string and so an invalid QDateTime.
            item.modified = QDateTime::fromString(times.value(item.path).toString(), Qt::ISODate);
        }
        items << item;
    }
    return items;
}

// One line per item, depth first, with everything the tree carries.
void Describe(const QList<CloudItem>& items, QStringList& lines, int depth = 0)
{
    for (const CloudItem& item : items) {
        // Two spaces per level show a wrong nesting in the compared lines; the time is turned to
        // UTC so that the time zone cannot make equal times differ.
        lines << QString("%1%2 | %3 | %4 | %5 | %6 | %7")
                     .arg(QString(depth * 2, ' '), item.name, item.path, item.folder ? "folder" : "file")
                     .arg(item.size)
                     .arg(item.contentHash, item.modified.toUTC().toString(Qt::ISODate));
        Describe(item.children, lines, depth + 1);
    }
}

// Counts folders and files at every depth, which is the number of entries the peer pages through.
int CountItems(const QList<CloudItem>& items)
{
    int count = 0;
    for (const CloudItem& item : items)
        count += 1 + CountItems(item.children);
    return count;
}

// Depth first search by full path; the pointer points into items and is only good while that list
// is kept unchanged.
const CloudItem* Find(const QList<CloudItem>& items, const QString& path)
{
    for (const CloudItem& item : items) {
        if (item.path == path)
            return &item;
        if (const CloudItem* inside = Find(item.children, path))
            return inside;
    }
    return nullptr;
}

} // namespace

class TestDropboxTransfer : public QObject
{
    Q_OBJECT

private slots:
    void listsTheWholeTreeInPages_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("parentsLast");
        QTest::newRow("one entry a page") << 1 << false;
        QTest::newRow("three entries a page") << 3 << false;
        QTest::newRow("all in one page") << 500 << false;
        // parentsLast has the peer send a folder after its items; the store must still build the
        // same tree.
        QTest::newRow("folders listed after their items") << 2 << true;
    }

    void listsTheWholeTreeInPages()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, parentsLast);
        QTemporaryDir root;
        QTemporaryDir side;
        // The names mix umlauts, upper and lower case and a deep chain, so name order and nesting
        // are both tested.
        const QStringList files{
            "Kelvor140_mf/app.kfwf",         "Kelvor140_mf/Directions.bin", "Kelvor140_mf/params/Größe.kvpf",
            "Kelvor140_mf/params/setup.txt", "Kelvor220/app.kfwf",          "readme.txt",
            "Zeta/deep/deeper/x.bin",        "Kelvor140_mf/Änderungen.txt"};
        QJsonObject times;
        for (int i = 0; i < files.size(); ++i) {
            // Sizes grow by 37 bytes per file (100, 137, 174 and so on), so a swapped entry shows
            // in the compared size.
            WriteBytes(root.filePath(files[i]), Pattern(100 + i * 37, i));
            // For i = 2 this gives 2024-03-12T02:15:02Z; each file gets its own time.
            times.insert('/' + files[i],
                         QString("2024-0%1-1%2T0%3:15:0%4Z").arg(1 + i % 9).arg(i % 10).arg(i % 10).arg(i));
        }
        // An empty folder, which must still be listed.
        QVERIFY(QDir().mkpath(root.filePath("Kelvor220/empty")));
        const QString timesFile = side.filePath("times.json");
        WriteBytes(timesFile, QJsonDocument(times).toJson());

        // A tree of 8 files and 7 folders makes 15 entries for the peer to page through.
        CloudPeer peer({.root = root.path(),
                        .pageSize = pageSize,
                        .accessTokens = {Access},
                        .timesFile = timesFile,
                        .parentsLast = parentsLast});
        REQUIRE_CLOUD_PEER(peer);
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<qint64> reported;
        // Only the first member, the progress report, is set; it records each count of entries
        // done.
        const CloudStore::Progress progress{[&reported](qint64 done, qint64) { reported << done; }, {}, {}};
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, progress), QString());

        QStringList got;
        QStringList expected;
        const QList<CloudItem> want = ExpectedTree(root.path(), {}, times);
        Describe(top, got);
        Describe(want, expected);
        QCOMPARE(got, expected);
        const int entries = CountItems(want);
        // Ceiling division: 15 entries at 3 a page give 5 pages, that is one list_folder and four
        // continue calls; at 500 a page, one list_folder and none.
        const int pages = (entries + pageSize - 1) / pageSize;
        QCOMPARE(peer.count("/2/files/list_folder"), 1);
        QCOMPARE(peer.count("/2/files/list_folder/continue"), pages - 1);
        // One progress report per page, the last of them counting every entry.
        QCOMPARE(reported.size(), pages);
        QCOMPARE(reported.last(), qint64(entries));
    }

    void downloadsByteExact_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::newRow("small") << "/Kelvor140_mf/app.kfwf" << 1000;
        QTest::newRow("empty") << "/Kelvor140_mf/empty.bin" << 0;
        // 4 MiB plus 4097 bytes, so the content hash covers a second block that is not full.
        QTest::newRow("past one 4 MiB block") << "/Kelvor140_mf/big.kfwf" << 4 * 1024 * 1024 + 4097;
        QTest::newRow("umlauts in the name") << "/Kelvor140_mf/Größe ü.kvpf" << 300;
        // A character outside the 16-bit range, held in QString as a surrogate pair.
        QTest::newRow("a character beyond 16 bits") << "/Kelvor140_mf/kran \U0001F3D7.bin" << 10;
    }

    void downloadsByteExact()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        QTemporaryDir root;
        QTemporaryDir target;
        // WriteBytes returns the bytes it wrote, kept to compare with the download.
        const QByteArray bytes = WriteBytes(root.path() + path, Pattern(size, 7));
        CloudPeer peer({.root = root.path(), .accessTokens = {Access}});
        REQUIRE_CLOUD_PEER(peer);
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        // The item comes from a listing, so it carries the size and hash the download is held to.
        const CloudItem* item = Find(top, path);
        QVERIFY(item);

        QList<std::pair<qint64, qint64>> reported;
        const CloudStore::Progress progress{[&](qint64 done, qint64 total) { reported.append({done, total}); }, {}, {}};
        const QString file = target.filePath("board/" + item->name);
        QCOMPARE(ErrorText(store.download(*item, file, progress)), QString());
        QCOMPARE(ReadBytes(file), bytes);
        // The board folder did not exist before; afterwards only the target name is in it, with no
        // working file left beside it.
        QCOMPARE(QDir(target.filePath("board")).entryList(QDir::Files | QDir::Hidden), QStringList{item->name});
        if (size > 0) {
            QCOMPARE(reported.last(), (std::pair<qint64, qint64>(size, size)));
            // The (done, total) pairs never go back, and for a file with bytes the last is (size,
            // size); the empty file's reports are not checked.
            QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        }
    }

    // A listing of several pages and the downloads after it go over one connection; files fetched into
    // a batch have their names only once it settles. disconnect() closes the connection.
    void aRunUsesOneConnection()
    {
        QTemporaryDir root;
        QTemporaryDir target;
        const QStringList files{"a/1.bin", "a/2.bin", "b/3.bin", "4.bin"};
        for (int i = 0; i < files.size(); ++i)
            WriteBytes(root.filePath(files[i]), Pattern(500 + i, i));
        // pageSize 2 forces continue calls, which must go over the same connection as the first
        // listing call.
        CloudPeer peer({.root = root.path(), .pageSize = 2, .accessTokens = {Access}});
        REQUIRE_CLOUD_PEER(peer);
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QVERIFY(peer.count("/2/files/list_folder/continue") > 0);
        WholeFileBatch batch;
        for (const QString& file : files) {
            const CloudItem* item = Find(top, '/' + file);
            QVERIFY(item);
            // Each fetched file is moved into the batch, which owns it from then on.
            Expected<std::unique_ptr<StagedFile>> fetched = store.fetch(*item, target.filePath(file), {});
            QVERIFY2(fetched, qPrintable(ErrorText(fetched)));
            batch.add(std::move(*fetched));
            QVERIFY(!QFileInfo::exists(target.filePath(file)));
        }
        // Every outcome the batch reports must carry an empty error.
        for (const WholeFileBatch::Outcome& outcome : batch.settle())
            QCOMPARE(outcome.error, QString());
        for (const QString& file : files)
            QCOMPARE(ReadBytes(target.filePath(file)), ReadBytes(root.filePath(file)));
        QCOMPARE(peer.count("/2/files/download"), files.size());
        // The listing pages and all four downloads went over the first connection the peer
        // accepted.
        QCOMPARE(peer.apiConnections(), 1);

        // After disconnect() the next listing makes the peer accept a second connection.
        store.disconnect();
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(peer.apiConnections(), 2);
    }

    void failedDownloadLeavesTheTargetAlone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QString>("expected");
        const char* mismatch = "did not match the store's content hash";
        // Each fault runs twice: with no file at the target, and with an older file there that
        // must stay as it was.
        for (const bool old : {false, true}) {
            const char* with = old ? ", older file there" : ", no file there";
            QTest::addRow("bytes altered%s", with) << "corrupt" << old << mismatch;
            // The item's hash is replaced below, so the bytes arrive whole but do not match what
            // the listing is taken to say.
            QTest::addRow("listing names another hash%s", with) << "listing" << old << mismatch;
            QTest::addRow("connection dropped halfway%s", with)
                << "drop" << old << "connection to the server broke off";
            // The system's reason, not "Unknown error".
            QTest::addRow("disk refuses the bytes%s", with) << "disk" << old << "cannot be written (File too large)";
            // A small file fails only when its last bytes are flushed, just before it takes its name.
            QTest::addRow("disk full at the end%s", with) << "small disk" << old << "(File too large)";
        }
    }

    void failedDownloadLeavesTheTargetAlone()
    {
        QFETCH(QString, fault);
        QFETCH(bool, oldFile);
        QFETCH(QString, expected);
        const QString path = "/Kelvor140_mf/app.kfwf";
        QTemporaryDir root;
        QTemporaryDir target;
        // Most faults use 3 MiB so that they strike in the middle of the body; small disk uses
        // 10000 bytes against its 4096 byte limit.
        const QByteArray bytes =
            WriteBytes(root.path() + path, Pattern(fault == "small disk" ? 10000 : 3 * 1024 * 1024, 11));
        const QString file = target.filePath("app.kfwf");
        const QByteArray old = oldFile ? WriteBytes(file, "the firmware of last year") : QByteArray();
        CloudPeer peer({.root = root.path(),
                        .accessTokens = {Access},
                        .corrupt = fault == "corrupt" ? QStringList{path} : QStringList{},
                        .drop = fault == "drop" ? QStringList{path} : QStringList{}});
        REQUIRE_CLOUD_PEER(peer);
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QVERIFY(Find(top, path));
        CloudItem item = *Find(top, path);
        // Only the test's copy of the item changes; the listing itself still gives the true hash.
        if (fault == "listing")
            item.contentHash = QString::fromLatin1(CloudContentHash::of("another file"));

        QString error;
        {
#ifdef Q_OS_WIN
            if (fault.contains("disk"))
                QSKIP("Windows has no file size limit per process to make a full disk with");
#else
            // The size limit lasts only for this scope, so the checks after it can read and write
            // files again; 1 MiB is below the 3 MiB body, so writing fails part way.
            std::optional<FileSizeLimit> limit;
            if (fault == "disk")
                limit.emplace(1024 * 1024);
            else if (fault == "small disk")
                limit.emplace(4096);
#endif
            error = ErrorText(store.download(item, file, {}));
        }
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(FreeOfSecrets(error, {Access, peer.config().appKey}), qPrintable(error));
        QCOMPARE(QFileInfo::exists(file), oldFile);
        QCOMPARE(ReadBytes(file), old);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), oldFile ? 1 : 0);

        // Once the fault is gone, the same call brings the file: the failure was the fault's alone.
        QVERIFY(peer.setCorrupt({}) && peer.setDrop({}));
        // The faults are cleared and the item taken from the listing again, which also undoes the
        // replaced hash of the listing row.
        item = *Find(top, path);
        QCOMPARE(ErrorText(store.download(item, file, {})), QString());
        QCOMPARE(ReadBytes(file), bytes);
    }

    // A body that ends before or after the listed size is refused without keeping a byte of it; a body
    // without end is cut off at the first byte past the listed size.
    void aBodyOtherThanListedIsRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QString>("expected");
        for (const bool old : {false, true}) {
            const char* with = old ? ", older file there" : ", no file there";
            QTest::addRow("zeros without end%s", with) << "endless" << 100 << 100 << old << "more than the 100 bytes";
            QTest::addRow("20 MiB for 10 bytes listed%s", with)
                << "listing" << 20 * 1024 * 1024 << 10 << old << "more than the 10 bytes";
            QTest::addRow("10 bytes for 100 listed%s", with) << "listing" << 10 << 100 << old << "10 of the 100 bytes";
        }
    }

    void aBodyOtherThanListedIsRefused()
    {
        QFETCH(QString, fault);
        QFETCH(int, size);
        QFETCH(int, listed);
        QFETCH(bool, oldFile);
        QFETCH(QString, expected);
        const QString path = "/Kelvor140_mf/app.kfwf";
        QTemporaryDir root;
        QTemporaryDir target;
        const QByteArray bytes = WriteBytes(root.path() + path, Pattern(size, 5));
        const QString file = target.filePath("app.kfwf");
        const QByteArray old = oldFile ? WriteBytes(file, "the firmware of last year") : QByteArray();
        CloudPeer peer({.root = root.path(), .accessTokens = {Access}});
        REQUIRE_CLOUD_PEER(peer);
        // endless has the peer send zeros for the path without end; listed has it report the given
        // size for the path in the listing.
        if (fault == "endless")
            QVERIFY(peer.send({{"endless", QJsonArray{path}}}));
        else
            QVERIFY(peer.send({{"listed", QJsonObject{{path, QJsonObject{{"size", listed}}}}}}));
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        QCOMPARE(ListInto(store, top, {}), QString());
        QVERIFY(Find(top, path));
        // The listed size is the one the store holds the body to.
        QCOMPARE(Find(top, path)->size, qint64(listed));
        qint64 mostReported = 0;
        const CloudStore::Progress progress{
            [&](qint64 done, qint64) { mostReported = qMax(mostReported, done); }, {}, {}};

        const QString error = ErrorText(store.download(*Find(top, path), file, progress));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // Progress never reports more than the listed size, even while a 20 MiB body arrives.
        QVERIFY(mostReported <= listed);
        QCOMPARE(ReadBytes(file), old);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), oldFile ? 1 : 0);

        // Listed as it is, the same file comes whole.
        QVERIFY(peer.send({{"endless", QJsonArray{}}, {"listed", QJsonObject{}}}));
        // Both overrides are cleared first, so this listing gives the true size and the download
        // must succeed.
        QCOMPARE(ListInto(store, top, {}), QString());
        QCOMPARE(ErrorText(store.download(*Find(top, path), file, {})), QString());
        QCOMPARE(ReadBytes(file), bytes);
    }

    // A listing that would go on for ever ends the call with an error after a bounded number of pages.
    void aListingWithoutEndIsRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("mostPages");
        // The same cursor coming back is refused by the second page.
        QTest::newRow("the same cursor again and again") << "repeat_cursor" << 2;
        // Pages with no entries and no end are refused within 101 page requests.
        QTest::newRow("pages without entries for ever") << "empty_pages" << 101;
    }

    void aListingWithoutEndIsRefused()
    {
        QFETCH(QString, mode);
        QFETCH(int, mostPages);
        QTemporaryDir root;
        WriteBytes(root.filePath("Kelvor140_mf/app.kfwf"), "firmware");
        WriteBytes(root.filePath("Kelvor140_mf/more.kfwf"), "more firmware");
        // Short-lived, so that a client that keeps asking ends at the peer's end.
        CloudPeer peer({.root = root.path(), .pageSize = 1, .accessTokens = {Access}, .lifetime = 30});
        REQUIRE_CLOUD_PEER(peer);
        QVERIFY(peer.send({{"listing", mode}}));
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        const QString error = ListInto(store, top, {});
        QVERIFY2(error.contains("listing did not end"), qPrintable(error));
        QVERIFY(top.isEmpty());
        // Pages are counted as the first call plus every continue call the peer received.
        const int pages = peer.count("/2/files/list_folder") + peer.count("/2/files/list_folder/continue");
        QVERIFY2(pages <= mostPages, qPrintable(QString::number(pages)));
    }

    // Real stores are a few levels deep; a deeper listing is refused whole, and quickly.
    void aListingTooDeepIsRefused_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<bool>("refused");
        // MaxDepth - 1 folders with a file at the bottom are still listed; MaxDepth folders are
        // one level too many.
        QTest::newRow("at the limit") << DropboxListing::MaxDepth - 1 << false;
        QTest::newRow("one level more") << DropboxListing::MaxDepth << true;
        QTest::newRow("20,000 folders deep") << 20000 << true;
    }

    void aListingTooDeepIsRefused()
    {
        QFETCH(int, folders);
        QFETCH(bool, refused);
        QTemporaryDir root;
        WriteBytes(root.filePath("Kelvor140_mf/app.kfwf"), "firmware");
        CloudPeer peer({.root = root.path(), .accessTokens = {Access}});
        REQUIRE_CLOUD_PEER(peer);
        // deep makes the peer add a chain of folders each named d, with a one byte x.bin at the
        // bottom.
        QVERIFY(peer.send({{"deep", folders}}));
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        QList<CloudItem> top;
        const QString error = ListInto(store, top, {});
        if (refused) {
            QVERIFY2(error.contains(QString("more than %1 levels deep").arg(DropboxListing::MaxDepth)),
                     qPrintable(error));
            // At 20000 levels the path alone runs to some 40000 characters, so an error under 300
            // does not quote it.
            QVERIFY2(error.size() < 300, qPrintable(error));
            QVERIFY(top.isEmpty());
        } else {
            QCOMPARE(error, QString());
            // With 3 folders this is /d/d/d/x.bin.
            const QString deep = QString("/d").repeated(folders) + "/x.bin";
            QVERIFY(Find(top, deep));
            QCOMPARE(Find(top, deep)->size, qint64(1));
            QVERIFY(Find(top, "/Kelvor140_mf/app.kfwf"));
        }
    }

    void fileGoneFromTheStoreIsRefused()
    {
        QTemporaryDir root;
        QTemporaryDir target;
        WriteBytes(root.filePath("Kelvor140_mf/app.kfwf"), "firmware");
        CloudPeer peer({.root = root.path(), .accessTokens = {Access}});
        REQUIRE_CLOUD_PEER(peer);
        DropboxStore store(peer.config(), std::make_shared<MemoryTokens>(CloudTokens{Access, {}, {}}, true), {});
        // An item made by hand and never listed, for a path the peer does not have.
        CloudItem item;
        item.name = "gone.kfwf";
        item.path = "/Kelvor140_mf/gone.kfwf";
        const QString error = ErrorText(store.download(item, target.filePath(item.name), {}));
        // The peer's reason for the refusal is kept in the error, and nothing is made in the
        // target folder.
        QVERIFY2(error.contains("path/not_found"), qPrintable(error));
        QVERIFY(QDir(target.path()).isEmpty());
    }
};

QTEST_MAIN(TestDropboxTransfer)
#include "TestDropboxTransfer.moc"
