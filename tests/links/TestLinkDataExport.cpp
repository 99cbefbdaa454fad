/*
 * Checks that BuildLinkDataText turns a tLinkDat table into bytes equal to stored fixture files,
 * and that ExportLinkDataGBClick writes those bytes as LinkData.txt into a folder. Fixtures come
 * from the folder named by KFM_TEST_DATA. The text test runs once for an empty table and once for
 * a few records. The other tests check that a stored code goes out unchanged, that a second export
 * replaces the file, and that a failed export names file, folder and reason through ErrorText.
 */
#include "links/LinkDataExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

QByteArray fixture(const QString& name)
{
    // A missing fixture ends the whole run through qFatal, so no test compares against empty
    // bytes.
    QFile file(qEnvironmentVariable("KFM_TEST_DATA") + '/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Output 1: inputs 12 and 40, "Or = Off", SMS and Report; output 3: input 0, code 0, no flags;
// output 24: inputs 7 and 47, "And = Off", Report only.
tLinkDat exampleLinks()
{
    tLinkDat links;
    // Indices are zero-based: links[0] is output 1, links[2] output 3 and links[23] output 24 in
    // the comment above.
    links[0] = {{12, 40}, 0, 3, 1, 1};
    links[2] = {{0}, 2, 0, 0, 0};
    links[23] = {{7, 47}, 23, 5, 0, 1};
    links[5].Output = 5; // assigned without inputs: still the single value 0
    return links;
}

} // namespace

class TestLinkDataExport : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<tLinkDat>("links");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty setup data") << tLinkDat{} << "LinksEmpty.LinkData.txt";
        QTest::newRow("records with inputs") << exampleLinks() << "LinksExample.LinkData.txt";
    }
    void text()
    {
        QFETCH(tLinkDat, links);
        QFETCH(QString, expected);
        const QByteArray text = BuildLinkDataText(links);
        QCOMPARE(text, fixture(expected));
        // Both counts being 50 means every line break is CR LF with no bare LF, and the line count
        // stays 50 even for the empty table.
        QCOMPARE(text.count("\r\n"), 50);
        QCOMPARE(text.count('\n'), 50);
    }

    void unnormalisedCodeIsExportedAsStored()
    {
        tLinkDat links;
        links[4] = {{9}, 4, 3, 0, 0}; // a single input with "Or = Off", as a file may hold it
        const QList<QByteArray> lines = BuildLinkDataText(links).split('\n');
        // Splitting at LF leaves each line's CR in place; the record at index 4 lands on the
        // eleventh line, index 10.
        QCOMPARE(lines[10], QByteArray("4,0,1,0,9,\r"));
    }

    void exportWritesIntoTheFolderAndReplaces()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("LinkData.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 5000 bytes is longer than the export, so a write that did not truncate would leave
        // trailing x's and fail the next comparison.
        old.write(QByteArray(5000, 'x'));
        old.close();

        QCOMPARE(ErrorText(ExportLinkDataGBClick(exampleLinks(), dir.path())), QString());
        const QByteArray first = readFile(path);
        QCOMPARE(first, fixture("LinksExample.LinkData.txt"));
        // An empty ErrorText means success; the second export must give identical bytes, so it
        // replaces rather than appends.
        QCOMPARE(ErrorText(ExportLinkDataGBClick(exampleLinks(), dir.path())), QString());
        QCOMPARE(readFile(path), first);
    }

    void unwritableFolderNamesTheFileAndWritesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A plain file where the folder should be: no user, root included, can write below it.
        const QString blocker = dir.filePath("notAFolder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const QString message = ErrorText(ExportLinkDataGBClick(exampleLinks(), blocker));
        QVERIFY(message.contains("LinkData.txt"));
        QVERIFY(message.contains("notAFolder"));
        QVERIFY(message.section(": ", -1).size() > 0); // and why
        // The blocking file stays empty, so the failed export wrote nothing into it.
        QCOMPARE(readFile(blocker), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestLinkDataExport)
#include "TestLinkDataExport.moc"
