#include "setup/TextCodec.h"

#include <QStringEncoder>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

    // A text that holds a SUB goes the same way as one without: what a surrogate stands for is lacking
    // in the code page, so a lone one becomes '?' too, wherever it stands.
    void ansiLoneSurrogates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        const QChar high(char16_t(0xD800));
        const QChar low(char16_t(0xDC00));
        QTest::newRow("high before a letter") << QString(high) + "a\x1A" << QByteArray("?a\x1A");
        QTest::newRow("high before a line end") << QString(high) + "\r\n\x1A" << QByteArray("?\r\n\x1A");
        QTest::newRow("high at the end") << "a\x1A" + QString(high) << QByteArray("a\x1A?");
        QTest::newRow("low alone") << "\x1A" + QString(low) + "b" << QByteArray("\x1A?b");
        QTest::newRow("two highs, then a pair") << QString(high) + high + low + "\x1A" << QByteArray("??\x1A");
        QTest::newRow("no SUB, high at the end") << "a" + QString(high) << QByteArray("a?");
    }
    void ansiLoneSurrogates()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeText(text, TextEncoding::Ansi1252), bytes);
    }

    // Every character of the basic plane, in one text with a SUB, encodes as it does alone: the
    // converter's own byte, '?' where the converter has none, nothing where it drops the character.
    void ansiEveryCharacterAsAlone()
    {
#ifdef Q_OS_WIN
        // The system's converter without best fit, its default character '?' for what it lacks.
        const auto alone = [](const QString& character) {
            char bytes[8] = {};
            const int n =
                WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(character.utf16()),
                                    1, bytes, sizeof bytes, "?", nullptr);
            return QByteArray(bytes, n);
        };
#else
        QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
        QVERIFY(encoder.isValid());
        const auto alone = [&](const QString& character) { return QByteArray(encoder.encode(character)); };
#endif
        QString text;
        QByteArray expected;
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const QString character{QChar(char16_t(u))};
            const QByteArray encoded = alone(character);
            text += character;
            expected += encoded == "\x1A" && u != 0x1A ? QByteArray("?") : encoded;
        }
        QVERIFY(text.contains(QChar(0x1A)));
        QCOMPARE(EncodeText(text, TextEncoding::Ansi1252), expected);
    }

#ifdef Q_OS_WIN
    // On Windows "ANSI" is the system's code page: a file from a Central-European PC reads there as it
    // did in the original. KFM_EXPECT_ACP names the code page the test's environment chose.
    void ansiIsTheSystemCodePage()
    {
        const UINT acp = GetACP();
        if (qEnvironmentVariableIsSet("KFM_EXPECT_ACP"))
            QCOMPARE(acp, UINT(qEnvironmentVariableIntValue("KFM_EXPECT_ACP")));
        QByteArray bytes;
        QString text;
        if (acp == 1252) {
            bytes = "Kran \x80 \xE4 \x8A \xE8";
            text = QString::fromUtf8("Kran € ä Š è");
        } else if (acp == 1250) {
            bytes = "Kran \x80 \xE4 \x8A \xE8";
            text = QString::fromUtf8("Kran € ä Š č");
        } else {
            QSKIP(qPrintable(QString("no sample for code page %1").arg(acp)));
        }
        TextEncoding encoding = TextEncoding::Utf8;
        QCOMPARE(DecodeText(bytes, encoding), text);
        QCOMPARE(encoding, TextEncoding::Ansi1252);
        QCOMPARE(EncodeText(text, TextEncoding::Ansi1252), bytes);
    }
#endif
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "TestTextCodec.moc"
