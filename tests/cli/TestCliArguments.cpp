/*
 * Unit tests that call the command-line helpers directly, without starting a process. They cover
 * the check that refuses arguments whose bytes the file-name encoding cannot hold, the parser of
 * slot-mark lists and where its marks land in the setup data, and reading board names. They also
 * cover folding a multi-line message into one line and the tab-separated line that describes a
 * stick. Each data-driven test pairs a _data table with a function that fetches the columns by
 * name, so the names and types in both must match.
 */
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"

#include <QDir>
#include <QTest>

using namespace kfm;

// Registers QList<int> so it can serve as the slotList data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<int>)

class TestCliArguments : public QObject
{
    Q_OBJECT

private slots:
    // What QCoreApplication::arguments() would turn into another file name is refused.
    void argumentBytes_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QString>("shown"); // empty: every argument comes back
        const QByteArray program = "kelvor-fwm";
        QTest::newRow("ASCII") << QList<QByteArray>{program, "normalize", "--out", "/tmp/a b.kvpf"} << "";
        QTest::newRow("UTF-8") << QList<QByteArray>{program, "--out",
                                                    "Gr\xc3\xbc\xc3\x9f"
                                                    "e \xe8\xb5\xb7.kvpf"}
                               << "";
        QTest::newRow("four-byte character") << QList<QByteArray>{program, "\xf0\x9f\x8f\x97"} << "";
        // The first argument is the program name and is never checked, so a bad byte there still
        // gives an empty result.
        QTest::newRow("program name not checked") << QList<QByteArray>{"fwm\xff", "sticks"} << "";
        // When an argument is refused, 'shown' is how the message writes it: each byte the
        // encoding cannot take as a backslash, x and two lower-case hex digits, and the valid
        // bytes as text.
        QTest::newRow("byte 0xFF") << QList<QByteArray>{program, "--out", "bad\xff.kvpf"} << "bad\\xff.kvpf";
        QTest::newRow("overlong slash") << QList<QByteArray>{program, "a\xc0\xaf"} << "a\\xc0\\xaf";
        QTest::newRow("encoded surrogate") << QList<QByteArray>{program, "\xed\xa0\x80"} << "\\xed\\xa0\\x80";
        // A character cut short at the end of an argument is refused like a bad byte, while the
        // valid 'ok' before it passes.
        QTest::newRow("cut character") << QList<QByteArray>{program, "ok", "s\xe2\x82"} << "s\\xe2\\x82";
        // With two bad arguments only the first is named, so the check stops at the first refusal.
        QTest::newRow("first of two") << QList<QByteArray>{program, "\xfe", "\xff"} << "\\xfe";
    }
    void argumentBytes()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows hands a program its arguments as UTF-16 text, never as bytes of a file-name encoding");
#endif
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QString, shown);
        const QString why = UnrepresentableArgument(arguments);
        // An empty 'shown' means the check must return an empty string. Otherwise the whole
        // message is compared word for word, so any change to its wording breaks every refusal
        // row.
        if (shown.isEmpty()) {
            QCOMPARE(why, QString());
            return;
        }
        QCOMPARE(why, "the argument \"" + shown +
                          "\" is not valid in the file-name encoding; as a path it would name another file");
    }

    void markListsRead_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("slotList");
        QList<int> every;
        // 'all' must give every slot from 0 up to ParameterSlotCount - 1.
        for (int slot = 0; slot < ParameterSlotCount; ++slot)
            every.append(slot);
        QList<int> example;
        for (int slot = 0; slot <= 14; ++slot)
            example.append(slot);
        // '0-14,63,90' gives 15 slots from the range plus two single slots, 17 in all.
        example << 63 << 90;
        QTest::newRow("all") << "all" << every;
        QTest::newRow("none") << "none" << QList<int>{};
        QTest::newRow("example of the help") << "0-14,63,90" << example;
        QTest::newRow("single slot") << "90" << QList<int>{90};
        QTest::newRow("one-slot range") << "7-7" << QList<int>{7};
        // Blanks around items are ignored and overlaps merge: 3-5 and 4 give 3, 4, 5 once, because
        // the marks form a bitset.
        QTest::newRow("overlapping and blanks") << " 3-5, 4 ,89-90" << QList<int>{3, 4, 5, 89, 90};
        QTest::newRow("upper case word") << "ALL" << every;
    }
    void markListsRead()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, slotList);
        const SlotMarksResult result = ParseSlotMarks(list);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QList<int> got;
        // The bitset is read back in ascending order, so neither the input order nor duplicates
        // can show in the comparison.
        for (int slot = 0; slot < ParameterSlotCount; ++slot) {
            if (result.marks.test(std::size_t(slot)))
                got.append(slot);
        }
        QCOMPARE(got, slotList);
    }

    void badMarkListsRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("mentions");
        // Each row expects the error to contain 'mentions': the item at fault as written, or 'no
        // slot' or 'empty' where no item can be named.
        QTest::newRow("empty") << ""
                               << "empty";
        // These rows take 90 as the last valid slot: 91, alone or as the end of a range, is
        // refused.
        QTest::newRow("slot past the last") << "91"
                                            << "91";
        QTest::newRow("range past the last") << "80-91"
                                             << "91";
        QTest::newRow("backwards") << "14-0"
                                   << "14-0";
        QTest::newRow("empty item") << "1,,2"
                                    << "no slot";
        QTest::newRow("trailing comma") << "1,"
                                        << "no slot";
        // A leading dash and a number this long both count as naming no slot.
        QTest::newRow("negative") << "-3"
                                  << "no slot";
        QTest::newRow("word") << "some"
                              << "some";
        QTest::newRow("huge number") << "99999999999"
                                     << "no slot";
    }
    void badMarkListsRefused()
    {
        QFETCH(QString, list);
        QFETCH(QString, mentions);
        const SlotMarksResult result = ParseSlotMarks(list);
        QVERIFY(result.error.contains(mentions));
        // A refused list must leave no mark at all, not even the items read before the error; for
        // example, '1,,2' must not keep slot 1.
        QVERIFY(result.marks.none());
    }

    // The marks must land on the entries the parameter file takes each slot from.
    void eachSlotMarksItsOwnEntry()
    {
        // Each slot is marked alone, applied with ApplySlotMarks and read back through
        // ParameterSlotEntry; exactly that one slot must come back marked, and the entry no slot
        // maps to must end up cleared.
        for (int slot = 0; slot < ParameterSlotCount; ++slot) {
            SetupData data;
            ClearData(data);
            data.ParmSettings[tmdHeading].IOUpdate = true; // no slot: must be cleared
            SlotMarks marks;
            marks.set(std::size_t(slot));
            ApplySlotMarks(data, marks);
            QStringList marked;
            for (int other = 0; other < ParameterSlotCount; ++other) {
                if (ParameterSlotEntry(data, other).marked)
                    marked.append(QString::number(other));
            }
            QCOMPARE(marked, QStringList{QString::number(slot)});
            QVERIFY(!data.ParmSettings[tmdHeading].IOUpdate);
        }
    }

    void boardArguments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("board");
        QTest::newRow("kelvor140") << "kelvor140" << int(stKelvor140);
        QTest::newRow("kelvor180") << "kelvor180" << int(stKelvor180);
        QTest::newRow("kelvorin") << "kelvorin" << int(stKelvorIn);
        // Matching ignores case: 'KelvorOut' gives the same board as 'kelvorout'.
        QTest::newRow("kelvorout") << "KelvorOut" << int(stKelvorOut);
        // -1 stands for 'no board' because std::optional cannot be a data column; an unknown name
        // and an empty name must both give none.
        QTest::newRow("unknown") << "kelvor160" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void boardArguments()
    {
        QFETCH(QString, argument);
        QFETCH(int, board);
        const std::optional<tSystem> got = BoardFromArgument(argument);
        QCOMPARE(got ? int(*got) : -1, board);
    }

    void messagesBecomeOneLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        // Each line break becomes a sentence break: a full stop goes in unless the text before it
        // already ends a sentence, then one space follows.
        QTest::newRow("two sentences") << "could not be read (line 3): bad\nThe setup data was not changed."
                                       << "could not be read (line 3): bad. The setup data was not changed.";
        // LF followed by CR counts as one break, giving one '. ' rather than two.
        QTest::newRow("LF CR between parts") << "Selected or\n\rFound"
                                             << "Selected or. Found";
        // After '!' only the space is added, and CR LF counts as one break.
        QTest::newRow("closed sentence") << "Done!\r\nNext"
                                         << "Done! Next";
        QTest::newRow("one line") << "as it is"
                                  << "as it is";
    }
    void messagesBecomeOneLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(OneLine(message), line);
    }

    void stickLineHasFourFields()
    {
        const StickInfo stick{"/media/user/KELVOR", "KELVOR", "FAT32", 8004304896};
        // The four StickInfo values are joined by tabs in the order given. The path is expected in
        // native separators, so on Windows it has backslashes.
        QCOMPARE(CliCommands::StickLine(stick),
                 QDir::toNativeSeparators("/media/user/KELVOR") + "\tKELVOR\tFAT32\t8004304896");
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "TestCliArguments.moc"
