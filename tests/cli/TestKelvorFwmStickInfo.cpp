/*
 * Runs kelvor-fwm stick-info against stick folders and checks its tab-separated report and its
 * refusals. One test fills and mounts a FAT32 image with firmware and a parameter file, places a
 * catalogue under a private XDG_DATA_HOME, and compares every report line. Another writes hostile
 * parameter texts and checks that only escaped, printable text reaches the output. A third builds
 * missing folders and broken files and expects a single error line on stderr with nothing on
 * stdout.
 */
#include "CliRun.h"
#include "firmware/FatStickImage.h"
#include "firmware/FirmwareVersion.h"
#include "firmware/StickContentsFixtures.h"
#include "firmware/StickImage.h"
#include "firmware/StickParameterFile.h"
#include "setup/ParmGridModel.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace kfm;
using namespace kfm::test;

namespace {

// The program's catalogue root under a data folder of the test's own, as XDG_DATA_HOME names it.
QProcessEnvironment WithDataFolder(const QString& folder)
{
    // Everything else in the caller's environment is kept; only the data folder changes, so the
    // catalogue found is the one the test wrote.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", folder);
    return environment;
}

QString Shown(const QString& path)
{
    // The program prints paths with native separators, so expected text is built the same way.
    return QDir::toNativeSeparators(path);
}

// The bytes of a literal, NULs included.
template <std::size_t N> QByteArray Raw(const char (&text)[N])
{
    // N - 1 drops only the literal's closing NUL. A QByteArray made from the bare pointer would
    // stop at the first embedded NUL, as in "a\0b".
    return QByteArray(text, N - 1);
}

// What a terminal shows as it is; line and paragraph separators would break a line.
bool Printable(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    // This is the test the output check applies to each code point other than newline and tab.
    return QChar::isPrint(c) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

} // namespace

class TestKelvorFwmStickInfo : public QObject
{
    Q_OBJECT

private slots:
    // A FAT32 stick with two boards' firmware and a parameter file, beside the program's catalogue
    // and a setup file: one line per firmware, one for the file, one per line that gives no slot,
    // one per differing slot; the stick's image keeps its bytes.
    void contentsOfAFat32Stick()
    {
        // missingTools names what is lacking, and the test is skipped with that text.
        if (const QString missing = FatStickImage::missingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FatStickImage stick;
        // Seven CRLF lines follow a UTF-8 byte order mark. Six start with "MD:", and the fifth,
        // "Kein Eintrag", does not, which gives the "line\t5" record. "old:pw" keeps its second
        // colon as part of the text.
        const QByteArray parameters(
            "\xEF\xBB\xBFMD:0:1234\r\nMD:2:old:pw\r\nMD:15:Not-Aus Hubwerk\r\n"
            "MD:40:\xC3\x96lpumpe\tlinks\r\nKein Eintrag\r\nMD:63:Eingang 1\r\nMD:90:Alarm\r\n");
        QVERIFY(stick.fillAndMount({{"Klvr_bin/Kv140V1.bin", FirmwareWithVersion(stKelvor140, 123)},
                                    {"Klvr_bin/KvInV1.bin", FirmwareWithVersion(stKelvorIn, 200)},
                                    {"KelvorDat/parms_Kv140V1.bin", parameters}},
                                   QDateTime({2024, 2, 3}, {4, 5, 6})));
        QTemporaryDir data;
        const QString root = data.filePath("KelvorFirmwareManager");
        // Catalogue versions set against the stick's: 1.25 over 1.23 makes the kelvor140 firmware
        // "older", and 1.99 under 2.00 makes kelvorin "newer". Kelvorout has only a catalogue
        // version, so its stick columns stay empty and it is "missing".
        QVERIFY(WriteFile(root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", FirmwareWithVersion(stKelvor140, 125)));
        QVERIFY(WriteFile(root + "/KelvorIn_mf/Kelvor_InputBoard.kfwf", FirmwareWithVersion(stKelvorIn, 199)));
        QVERIFY(WriteFile(root + "/KelvorOut_mf/Kelvor_RelayBoard.kfwf", FirmwareWithVersion(stKelvorOut, 100)));

        const CliRun run = RunFwm({"stick-info", "--stick", stick.root(), "--setup", DataFile("CliSetupUtf8.kvpf")}, {},
                                  WithDataFolder(data.path()));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The date and time fields come from the FAT entry of the file on the mounted stick, so
        // they are read back rather than fixed.
        const auto dated = [&stick](const QString& name) {
            const std::int32_t when = FileDosDateTime(stick.root() + "/Klvr_bin/" + name);
            return DosDateText(when) + "\t" + DosTimeText(when);
        };
        const QString bullet(ParmGridModel::PasswordBullet);
        // Slot 2's stick text "old:pw" has six characters and shows as six bullets, and the
        // setup's value is masked the same way as eight bullets. Slot 40's tab is printed as \t,
        // so the record keeps its field count.
        const QStringList expected{
            "firmware\tkelvor140\t" + Shown(stick.root() + "/Klvr_bin/Kv140V1.bin") + "\t1.23\t" +
                dated("Kv140V1.bin") + "\t1.25\tolder",
            "firmware\tkelvor180\t" + Shown(stick.root() + "/Klvr_bin/Kv180V1.bin") + "\t\t\t\t\tmissing",
            "firmware\tkelvorin\t" + Shown(stick.root() + "/Klvr_bin/KvInV1.bin") + "\t2.00\t" + dated("KvInV1.bin") +
                "\t1.99\tnewer",
            "firmware\tkelvorout\t" + Shown(stick.root() + "/Klvr_bin/KvOutV1.bin") + "\t\t\t\t1.00\tmissing",
            "parameters\t" + Shown(StickParameterPath(stick.root())) + "\tUTF-8\t6",
            "line\t5\tKein Eintrag\tnot an \"MD:slot:text\" line",
            "slot\t2\teMail Settings\tServer Password\t" + bullet.repeated(6) + "\t" + bullet.repeated(8) +
                "\tunmarked",
            QStringLiteral("slot\t40\tKvIn #3\tInput #3.2\t\u00D6lpumpe\\tlinks\tInput #3.2\tunmarked"),
            QStringLiteral("slot\t90\tKelvor140\tOutput #2\tAlarm\tAlarm \u2713\tunmarked"),
        };
        QCOMPARE(QString::fromUtf8(run.out).split('\n'), expected + QStringList{""});
        // Makes sure the dated fields are not empty, since blank fields could let the firmware
        // lines match by accident.
        QVERIFY(!dated("Kv140V1.bin").startsWith('\t'));
        QVERIFY(stick.unmountUnchanged());
    }

    // Texts from the stick reach the terminal as text only: backslash, tab and every character that is
    // not printable are escaped, C-style, by their code point, so that a stick can neither drive the
    // terminal nor split a record.
    void stickTextsAreEscaped_data()
    {
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<QStringList>("records"); // the line and slot records of the output
        const QByteArray mark("\xEF\xBB\xBF");
        // %3 appears twice, so the caption also fills the field after the stick's text.
        const auto slot = [](int number, const QString& group, const QString& caption, const QString& shown) {
            return QStringLiteral("slot\t%1\t%2\t%3\t%4\t%3\tunmarked").arg(number).arg(group, caption, shown);
        };
        QTest::newRow("escape sequences and a bell")
            << mark + Raw("MD:15:Pumpe\x1b[2J\x1b]0;Stick\x07\r\n")
            << QStringList{slot(15, "KvIn #1", "Input #1.1", "Pumpe\\x1b[2J\\x1b]0;Stick\\x07")};
        QTest::newRow("NUL, DEL and a tab, without a mark")
            << Raw("MD:16:a\0b\x7F\tc\r\n") << QStringList{slot(16, "KvIn #1", "Input #1.2", "a\\x00b\\x7f\\tc")};
        // U+009B and U+0085 take two bytes each in UTF-8 but are escaped by code point, as \x9b
        // and \x85, not byte by byte.
        QTest::newRow("C1 controls") << mark + QStringLiteral("MD:17:\u009B31m\u0085\r\n").toUtf8()
                                     << QStringList{slot(17, "KvIn #1", "Input #1.3", "\\x9b31m\\x85")};
        QTest::newRow("unprintable past Latin-1")
            << mark + QStringLiteral("MD:18:a\u202Eb\u2028c\uFEFFd\U000E0001\r\n").toUtf8()
            << QStringList{slot(18, "KvIn #1", "Input #1.4", "a\\u202eb\\u2028c\\ufeffd\\U000e0001")};
        QTest::newRow("backslashes and printable text")
            << mark + QStringLiteral("MD:20:C:\\x1b \u00D6l \u2713\r\n").toUtf8()
            << QStringList{slot(20, "KvIn #1", "Input #1.6", QStringLiteral("C:\\\\x1b \u00D6l \u2713"))};
        QTest::newRow("a line that gives no slot")
            << mark + Raw("\x1b[31mrot\x07\r\nMD:21:\0\r\n")
            << QStringList{"line\t1\t\\x1b[31mrot\\x07\tnot an \"MD:slot:text\" line",
                           slot(21, "KvIn #1", "Input #1.7", "\\x00")};
    }
    void stickTextsAreEscaped()
    {
        QFETCH(QByteArray, parameters);
        QFETCH(QStringList, records);
        QTemporaryDir stick;
        QVERIFY(WriteFile(StickParameterPath(stick.path()), parameters));
        // The data folder is one that was never created, so no catalogue versions enter the
        // report.
        const CliRun run = RunFwm({"stick-info", "--stick", stick.path()}, {}, WithDataFolder(stick.filePath("data")));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QString out = QString::fromUtf8(run.out);
        QStringList shown;
        // Only line and slot records are collected; firmware and parameters lines are left out of
        // the comparison.
        for (const QString& line : out.split('\n'))
            if (line.startsWith("line\t") || line.startsWith("slot\t"))
                shown << line;
        QCOMPARE(shown, records);
        // The whole output, not just those records, must be printable apart from newline and tab;
        // a failure names the code point in hex.
        for (const char32_t c : out.toUcs4())
            QVERIFY2(c == '\n' || c == '\t' || Printable(c), qPrintable(QString::number(uint(c), 16)));
    }

    // Placeholders: {name} in an argument is the path of that name; in the message, its native
    // spelling, or the path as given with {given:name}.
    void refusedWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("stick folder not there")
            << QStringList{"stick-info", "--stick", "{unplugged}"} << 1 << "the folder \"{unplugged}\" does not exist";
        QTest::newRow("catalogue root not there")
            << QStringList{"stick-info", "--stick", "{stick}", "--root", "{nowhere}"} << 1
            << "the folder \"{nowhere}\" does not exist";
        QTest::newRow("parameter file too large")
            << QStringList{"stick-info", "--stick", "{large}"} << 1
            << "The parameter file \"{largeparameters}\" was not read: it is larger than 1 MiB, far more than any "
               "parameter file";
        QTest::newRow("parameter file of line breaks only")
            << QStringList{"stick-info", "--stick", "{breaks}"} << 1
            << "The parameter file \"{breaksparameters}\" was not read: it has more than 1000 lines, far more than "
               "any parameter file";
        QTest::newRow("parameter file a link in a loop")
            << QStringList{"stick-info", "--stick", "{loop}"} << 1
            << "The parameter file \"{loopparameters}\" was not read: {eloop}";
        QTest::newRow("setup file not there")
            << QStringList{"stick-info", "--stick", "{stick}", "--setup", "{missingsetup}"} << 1
            << "The setup file \"{given:missingsetup}\" could not be read: ";
        QTest::newRow("no stick") << QStringList{"stick-info"} << 2 << "the option --stick is required";
    }
    void refusedWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
#ifdef Q_OS_WIN
        if (message.contains("{eloop}"))
            QSKIP("QFile::link makes a shortcut on Windows, which no system call follows: there is no loop to make");
#endif
        QTemporaryDir tmp;
        const QMap<QString, QString> paths{{"stick", tmp.filePath("stick")},
                                           {"unplugged", tmp.filePath("unplugged")},
                                           {"nowhere", tmp.filePath("nowhere")},
                                           {"large", tmp.filePath("large")},
                                           {"largeparameters", StickParameterPath(tmp.filePath("large"))},
                                           {"breaks", tmp.filePath("breaks")},
                                           {"breaksparameters", StickParameterPath(tmp.filePath("breaks"))},
                                           {"loop", tmp.filePath("loop")},
                                           {"loopparameters", StickParameterPath(tmp.filePath("loop"))},
                                           {"missingsetup", tmp.filePath("missing.kvpf")}};
        QVERIFY(QDir().mkpath(paths["stick"]));
        // One byte over MaxParameterFileSize trips the size check.
        QVERIFY(WriteFile(paths["largeparameters"], QByteArray(MaxParameterFileSize + 1, 'a')));
        // Exactly MaxParameterFileSize newlines stay within the size limit, so the line-count
        // limit in the expected message is what refuses this file.
        QVERIFY(WriteFile(paths["breaksparameters"], QByteArray(MaxParameterFileSize, '\n')));
        QVERIFY(QDir().mkpath(QFileInfo(paths["loopparameters"]).absolutePath()));
#ifndef Q_OS_WIN
        // A link to itself fails to open with ELOOP, and the expected reason is the system's text
        // for that error.
        QVERIFY(QFile::link(paths["loopparameters"], paths["loopparameters"]));
        message.replace("{eloop}", qt_error_string(ELOOP));
#endif
        // Each key is put into the arguments as it stands. The message gets the native spelling,
        // except where {given:key} asks for the path as passed. "{given:x}" does not contain
        // "{x}", so the two replacements cannot clash.
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            arguments.replaceInStrings("{" + it.key() + "}", it.value());
            message.replace("{given:" + it.key() + "}", it.value()).replace("{" + it.key() + "}", Shown(it.value()));
        }
        const CliRun run = RunFwm(arguments, {}, WithDataFolder(tmp.filePath("data")));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        // startsWith lets a reason follow the message, as in the setup row whose reason comes from
        // the system, and the newline count keeps the error to one line. Exit 2 goes with the
        // missing --stick option and 1 with every other refusal.
        QVERIFY2(err.startsWith("kelvor-fwm: " + message) && err.count('\n') == 1, qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmStickInfo)
#include "TestKelvorFwmStickInfo.moc"
