#include "setup/TextCodec.h"

#include <QTest>

using namespace kfm;

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void decodeByMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("no mark is Windows-1252")
            << QByteArray("Kran \x80 \xE4") << int(TextEncoding::Ansi1252) << QString::fromUtf8("Kran € ä");
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBFK\xC3\xA4") << int(TextEncoding::Utf8)
                               << QString::fromUtf8("Kä");
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEK\0", 4) << int(TextEncoding::Utf16LE) << QString("K");
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0K", 4) << int(TextEncoding::Utf16BE) << QString("K");
    }
    void decodeByMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        TextEncoding found = TextEncoding::Utf8;
        QCOMPARE(DecodeText(bytes, found), text);
        QCOMPARE(int(found), encoding);
        QCOMPARE(EncodeText(text, found), bytes);
    }

    // Characters the code page lacks become '?' as on Windows, never the control character SUB; a
    // SUB that is really in the text stays one.
    void ansiLacksCharacter()
    {
        QCOMPARE(EncodeText(QString::fromUtf8("Kran Ω 🏗 ä"), TextEncoding::Ansi1252), QByteArray("Kran ? ? \xE4"));
        QCOMPARE(EncodeText(QString::fromUtf8("a\x1A"
                                              "b"),
                            TextEncoding::Ansi1252),
                 QByteArray("a\x1A"
                            "b"));
        QCOMPARE(EncodeText(QString::fromUtf8("Ω\x1A"), TextEncoding::Ansi1252), QByteArray("?\x1A"));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "TestTextCodec.moc"
