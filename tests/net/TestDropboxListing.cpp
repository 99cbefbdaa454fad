#include "net/DropboxListing.h"

#include <QJsonDocument>
#include <QTest>

using namespace kfm;

namespace {

// Entries as the store lists them: "file /A/b.bin" or "folder /A", optionally "|/a/b.bin" for a
// path_lower that is not simply the lower case of the display path, and "deleted /x".
QJsonArray Entries(const QStringList& lines)
{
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

// "name" for a file, "name/" for a folder, its items indented below it.
void Describe(const QList<CloudItem>& items, QStringList& lines, const QString& indent = {})
{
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
};

QTEST_MAIN(TestDropboxListing)
#include "TestDropboxListing.moc"
