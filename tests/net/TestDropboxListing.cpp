/*
 * Tests how DropboxListing turns the store's listing pages into a tree of CloudItem values.
 * Entries builds JSON entries from short "tag path" lines, and Page wraps them with has_more and
 * an optional cursor. add takes entry arrays. addPage takes raw page bytes, returns an error text
 * and hands back the next cursor. Describe flattens the tree into indented "name @path" lines, so
 * a whole tree compares as one QStringList.
 */
#include "net/DropboxListing.h"

#include <QJsonDocument>
#include <QTest>

using namespace kfm;

namespace {

// Entries as the store lists them: "file /A/b.bin" or "folder /A", optionally "|/a/b.bin" for a
// path_lower that is not simply the lower case of the display path, and "deleted /x".
QJsonArray Entries(const QStringList& lines)
{
    // For "file /A/b.bin|/a/x", tag is "file", display is "/A/b.bin", lower is "/a/x" and name is
    // "b.bin". Without a '|', lower is display.toLower(). Only file entries get a time, a hash and
    // size 42.
    QJsonArray entries;
    for (const QString& line : lines) {
        const QString tag = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        const QString display = rest.section('|', 0, 0);
        const QString lower = rest.contains('|') ? rest.section('|', 1) : display.toLower();
        QJsonObject entry{
            {".tag", tag}, {"path_display", display}, {"path_lower", lower}, {"name", display.section('/', -1)}};
        if (tag == "file") {
            entry.insert("server_modified", "2024-03-04T05:06:07Z");
            entry.insert("content_hash", QString(64, 'a'));
            entry.insert("size", 42);
        }
        entries << entry;
    }
    return entries;
}

// One page of a listing as the store sends it.
QByteArray Page(const QJsonArray& entries, bool more, const QString& cursor)
{
    QJsonObject page{{"entries", entries}, {"has_more", more}};
    // An empty cursor leaves the field out, so a row can send has_more true with no cursor at all.
    if (!cursor.isEmpty())
        page.insert("cursor", cursor);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// "name" for a file, "name/" for a folder, its items indented below it.
void Describe(const QList<CloudItem>& items, QStringList& lines, const QString& indent = {})
{
    // Depth first: a folder's children follow it right away, two spaces deeper. For example, "A/
    // @/A" is followed by "  x.bin @/A/x.bin".
    for (const CloudItem& item : items) {
        lines << indent + item.name + (item.folder ? "/" : "") + " @" + item.path;
        Describe(item.children, lines, indent + "  ");
    }
}

} // namespace

class TestDropboxListing : public QObject
{
    Q_OBJECT

private slots:
    // Items keep the order in which the listing first reached them, and a folder counts from its
    // first item when that came before the folder's own entry. "B" therefore follows "x.bin" in
    // the first row but precedes it in the second. Paths that differ only in case share one
    // folder, while each file keeps its own display path. Tags other than file and folder are
    // skipped.
    void buildsTheTree_data()
    {
        QTest::addColumn<QList<QStringList>>("pages");
        QTest::addColumn<QStringList>("tree");

        QTest::newRow("folders before their items")
            << QList<QStringList>{{"folder /A", "file /A/x.bin", "folder /A/B", "file /A/B/y.bin", "file /z.txt"}}
            << QStringList{"A/ @/A", "  x.bin @/A/x.bin", "  B/ @/A/B", "    y.bin @/A/B/y.bin", "z.txt @/z.txt"};
        QTest::newRow("items before their folders, over pages")
            << QList<QStringList>{{"file /A/B/y.bin", "file /A/x.bin"}, {"folder /A/B", "folder /A", "file /c.bin"}}
            << QStringList{"A/ @/A", "  B/ @/A/B", "    y.bin @/A/B/y.bin", "  x.bin @/A/x.bin", "c.bin @/c.bin"};
        QTest::newRow("one folder, spelt in two cases")
            << QList<QStringList>{{"folder /Kelvor", "file /KELVOR/a.bin|/kelvor/a.bin", "file /kelvor/b.bin"}}
            << QStringList{"Kelvor/ @/Kelvor", "  a.bin @/KELVOR/a.bin", "  b.bin @/kelvor/b.bin"};
        QTest::newRow("deleted and unknown entries skipped")
            << QList<QStringList>{{"deleted /gone.bin", "file /kept.bin", "other /odd"}}
            << QStringList{"kept.bin @/kept.bin"};
        QTest::newRow("same names in different folders")
            << QList<QStringList>{{"file /A/app.kfwf", "file /B/app.kfwf", "file /app.kfwf"}}
            << QStringList{"A/ @/A", "  app.kfwf @/A/app.kfwf", "B/ @/B", "  app.kfwf @/B/app.kfwf",
                           "app.kfwf @/app.kfwf"};
        // One page with no entries gives an empty tree.
        QTest::newRow("empty listing") << QList<QStringList>{{}} << QStringList{};
    }

    void buildsTheTree()
    {
        QFETCH(QList<QStringList>, pages);
        QFETCH(QStringList, tree);
        DropboxListing listing;
        for (const QStringList& page : pages)
            listing.add(Entries(page));
        QStringList got;
        Describe(listing.tree(), got);
        QCOMPARE(got, tree);
    }

    // Names come from the displayed path and compare by their lower case alone, whatever else an entry
    // says: no two items of a folder share a name.
    void namesComeFromThePath()
    {
        // The first two paths differ only in case and have unrelated path_lower values, yet they
        // become one item, and the later "X.bin" supplies both name and path. The third entry's
        // name field is then set to "x.bin", but its path gives "y.bin", which is what shows.
        QJsonArray entries = Entries({"file /A/x.bin|/a/one", "file /A/X.bin|/a/two", "file /A/y.bin"});
        QJsonObject named = entries.at(2).toObject();
        named.insert("name", "x.bin");
        entries.replace(2, named);
        DropboxListing listing;
        QCOMPARE(listing.add(entries), QString());
        QStringList got;
        Describe(listing.tree(), got);
        QCOMPARE(got, (QStringList{"A/ @/A", "  X.bin @/A/X.bin", "  y.bin @/A/y.bin"}));
    }

    // Folder A exists only through the file's path, so it has no time. The file's "Z" timestamp is
    // read as UTC, with the spec kept.
    void filesCarryTheStoreFacts()
    {
        DropboxListing listing;
        listing.add(Entries({"file /A/x.bin"}));
        const QList<CloudItem> tree = listing.tree();
        QCOMPARE(tree.size(), 1);
        QVERIFY(tree[0].folder);
        QVERIFY(!tree[0].modified.isValid());
        QCOMPARE(tree[0].children.size(), 1);
        const CloudItem& file = tree[0].children[0];
        QVERIFY(!file.folder);
        QCOMPARE(file.modified, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7), Qt::UTC));
        QCOMPARE(file.modified.timeSpec(), Qt::UTC);
        QCOMPARE(file.contentHash, QString(64, 'a'));
        QCOMPARE(file.size, qint64(42));
    }

    // A fact the listing lacks or gives in a form of its own is marked as missing, never guessed.
    void missingFactsAreMarked_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("timed");
        QTest::newRow("all there") << QJsonObject{} << qint64(42) << true;
        QTest::newRow("no size") << QJsonObject{{"size", QJsonValue::Null}} << qint64(-1) << true;
        QTest::newRow("a negative size") << QJsonObject{{"size", -5}} << qint64(-1) << true;
        QTest::newRow("a size in words") << QJsonObject{{"size", "42"}} << qint64(-1) << true;
        QTest::newRow("a size with a fraction") << QJsonObject{{"size", 4.5}} << qint64(-1) << true;
        QTest::newRow("no time") << QJsonObject{{"server_modified", QJsonValue::Null}} << qint64(42) << false;
        QTest::newRow("a time that is none") << QJsonObject{{"server_modified", "yesterday"}} << qint64(42) << false;
    }
    void missingFactsAreMarked()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(qint64, size);
        QFETCH(bool, timed);
        QJsonObject entry = Entries({"file /x.bin"}).first().toObject();
        // A null in the row's fields removes that field from the entry, and any other value
        // replaces it. A size counts only as a non-negative whole JSON number; otherwise it
        // becomes -1. An unparsable or absent time gives an invalid QDateTime.
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            if (field.value().isNull())
                entry.remove(field.key());
            else
                entry.insert(field.key(), field.value());
        }
        const CloudItem item = DropboxListing::itemOf(entry);
        QCOMPARE(item.size, size);
        QCOMPARE(item.modified.isValid(), timed);
    }

    // Pages as the store sends them; each row's last page is refused, with the words given.
    void pagesThatAreRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("why");
        const QJsonArray one = Entries({"file /a.bin"});
        QTest::newRow("no JSON") << QList<QByteArray>{"entries"} << "could not be read";
        QTest::newRow("nested deeper than any reader goes")
            << QList<QByteArray>{QByteArray(20000, '[') + QByteArray(20000, ']')} << "could not be read";
        QTest::newRow("more without a cursor") << QList<QByteArray>{Page(one, true, {})} << "could not be read";
        // The third page repeats c1, so following the cursors would loop forever; addPage stops
        // with "did not end".
        QTest::newRow("a cursor seen before")
            << QList<QByteArray>{Page(one, true, "c1"), Page(one, true, "c2"), Page(one, true, "c1")} << "did not end";
        QTest::newRow("a file, then items in it")
            << QList<QByteArray>{Page(Entries({"file /A"}), true, "c1"), Page(Entries({"file /A/x.bin"}), false, {})}
            << "both as a file and as a folder";
        QTest::newRow("items, then their folder as a file")
            << QList<QByteArray>{Page(Entries({"file /A/B/x.bin", "file /A/B"}), false, {})}
            << "/A/B both as a file and as a folder";
        // "/A" as a folder and "/a" as a file name the same path once case is ignored, so they
        // clash like the rows above.
        QTest::newRow("a folder, then a file of its name")
            << QList<QByteArray>{Page(Entries({"folder /A", "file /a"}), false, {})}
            << "both as a file and as a folder";
        // MaxDepth folders plus the file give one level too many. Were MaxDepth 2, the path would
        // be "/d/d/x.bin".
        const QString deep = QString("/d").repeated(DropboxListing::MaxDepth) + "/x.bin";
        QTest::newRow("a file too deep") << QList<QByteArray>{Page(Entries({"file " + deep}), false, {})}
                                         << QString("more than %1 levels deep").arg(DropboxListing::MaxDepth);
    }
    void pagesThatAreRefused()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, why);
        DropboxListing listing;
        QString next;
        // Every page but the last must be accepted and hand back a cursor. After the refused page,
        // next is empty, so no further page is asked for.
        for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
            QCOMPARE(listing.addPage(pages.at(i), next), QString());
            QVERIFY(!next.isEmpty());
        }
        const QString error = listing.addPage(pages.last(), next);
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY(next.isEmpty());
    }
};

QTEST_MAIN(TestDropboxListing)
#include "TestDropboxListing.moc"
