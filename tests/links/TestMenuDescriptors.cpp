/*
 * Checks the C source text that BuildMenuDescriptors produces: 95 ASCII lines each ending in CR
 * LF, a comment header, a typedef enum opening, 91 descriptor lines each carrying its number after
 * //MD:, and a closing }MD_Types_e; line. Names come in order from MenuDescriptorNames, and data
 * rows pin where parameters, inputs and outputs fall. WriteMenuCCodeGBClick must write the same
 * bytes to MenuDescriptors.c and replace its own file. When the folder is missing, it must name
 * both the file and the folder.
 */
#include "links/MenuDescriptors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

QList<QByteArray> lines(const QByteArray& text)
{
    // Dropping the empty piece after the final LF makes the count equal the number of lines; each
    // kept line still ends in CR.
    QList<QByteArray> result = text.split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

} // namespace

class TestMenuDescriptors : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        const QByteArray text = BuildMenuDescriptors();
        const QList<QByteArray> all = lines(text);
        QCOMPARE(all.size(), 95);
        QCOMPARE(text.count("\r\n"), 95);
        QVERIFY(text.endsWith("\r\n"));
        for (const QByteArray& line : all)
            QVERIFY2(line.endsWith('\r'), line.constData());
        QCOMPARE(all[0], "/* Menu Descriptors." + QByteArray(28, '\t') + " */\r");
        QCOMPARE(all[0].size() - 1, 51);
        QCOMPARE(all[1], QByteArray("typedef enum\r"));
        QCOMPARE(all[2], QByteArray("{\r"));
        QCOMPARE(all[94], QByteArray("}MD_Types_e;\r"));
        for (const char c : text)
            QVERIFY(uchar(c) < 0x80);
    }

    void descriptorLineCarriesItsNumber()
    {
        const QList<QByteArray> all = lines(BuildMenuDescriptors());
        const QList<QString> names = MenuDescriptorNames();
        QCOMPARE(names.size(), MenuDescriptorCount);
        // The 91 descriptors, numbered 0 to 90, sit between the "{" line at index 2 and the
        // closing line at index 94.
        for (int n = 0; n <= 90; ++n) {
            // line 4 + n, counted from 1
            const QByteArray expected = names[n].toLatin1() + ",\t\t\t\t\t//MD:" + QByteArray::number(n) + '\r';
            QCOMPARE(all[3 + n], expected);
        }
    }

    void descriptorNumbering_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("define");
        // Order these rows pin: parameters 0 to 14, expansion inputs 0 to 47 at 15 to 62, main
        // board inputs 48 and 49 at 63 and 64, expansion outputs 0 to 23 at 65 to 88, then outputs
        // 24 and 25 at 89 and 90.
        QTest::newRow("first parameter") << 0 << "MD_M95_PINCODE";
        QTest::newRow("report address, spelled as the firmware does") << 12 << "MD_M95_EMAIL_RECIEVER_ADDRESS";
        QTest::newRow("last parameter") << 14 << "MD_M95_REPORT_WEEKDAYS";
        QTest::newRow("first expansion input") << 15 << "MD_INPUT_0_NAME_STRING";
        QTest::newRow("last expansion input") << 62 << "MD_INPUT_47_NAME_STRING";
        QTest::newRow("main board inputs before the outputs") << 63 << "MD_INPUT_48_NAME_STRING";
        QTest::newRow("second main board input") << 64 << "MD_INPUT_49_NAME_STRING";
        QTest::newRow("first expansion output") << 65 << "MD_OUTPUT_0_NAME_STRING";
        QTest::newRow("last expansion output") << 88 << "MD_OUTPUT_23_NAME_STRING";
        QTest::newRow("main board outputs last") << 89 << "MD_OUTPUT_24_NAME_STRING";
        QTest::newRow("last descriptor") << 90 << "MD_OUTPUT_25_NAME_STRING";
    }
    void descriptorNumbering()
    {
        QFETCH(int, n);
        QFETCH(QString, define);
        const QList<QByteArray> all = lines(BuildMenuDescriptors());
        // Requiring the comma and tab after the define checks that it is the whole name on the
        // line, not only its start.
        QVERIFY(all[3 + n].startsWith(define.toLatin1() + ",\t"));
    }

    void everyRunWritesTheSameBytes()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        // Two separate folders plus a rewrite of the second: all three runs must leave identical
        // bytes, equal to BuildMenuDescriptors.
        QCOMPARE(ErrorText(WriteMenuCCodeGBClick(first.path())), QString());
        QCOMPARE(ErrorText(WriteMenuCCodeGBClick(second.path())), QString());
        QCOMPARE(ErrorText(WriteMenuCCodeGBClick(second.path())), QString()); // replaces its own file
        QFile a(first.filePath("MenuDescriptors.c"));
        QFile b(second.filePath("MenuDescriptors.c"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY(b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QCOMPARE(bytes, b.readAll());
        QCOMPARE(bytes, BuildMenuDescriptors());
    }

    void unwritableFolderNamesTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("no/such/folder");
        const QString message = ErrorText(WriteMenuCCodeGBClick(missing));
        QVERIFY(message.contains("MenuDescriptors.c"));
        // The message is expected to show the folder with native separators, and no file may
        // appear under the missing path.
        QVERIFY(message.contains(QDir::toNativeSeparators("no/such/folder")));
        QVERIFY(!QFile::exists(missing + "/MenuDescriptors.c"));
    }
};

QTEST_GUILESS_MAIN(TestMenuDescriptors)
#include "TestMenuDescriptors.moc"
