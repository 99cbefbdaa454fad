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

using namespace kfm;
using namespace kfm::test;

namespace {

// The program's catalogue root under a data folder of the test's own, as XDG_DATA_HOME names it.
QProcessEnvironment WithDataFolder(const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", folder);
    return environment;
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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
        if (const QString missing = FatStickImage::missingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FatStickImage stick;
        const QByteArray parameters(
            "\xEF\xBB\xBFMD:0:1234\r\nMD:2:old:pw\r\nMD:15:Not-Aus Hubwerk\r\n"
            "MD:40:\xC3\x96lpumpe\tlinks\r\nKein Eintrag\r\nMD:63:Eingang 1\r\nMD:90:Alarm\r\n");
        QVERIFY(stick.fillAndMount({{"Klvr_bin/Kv140V1.bin", FirmwareWithVersion(stKelvor140, 123)},
                                    {"Klvr_bin/KvInV1.bin", FirmwareWithVersion(stKelvorIn, 200)},
                                    {"KelvorDat/parms_Kv140V1.bin", parameters}},
                                   QDateTime({2024, 2, 3}, {4, 5, 6})));
        QTemporaryDir data;
        const QString root = data.filePath("KelvorFirmwareManager");
        QVERIFY(WriteFile(root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", FirmwareWithVersion(stKelvor140, 125)));
        QVERIFY(WriteFile(root + "/KelvorIn_mf/Kelvor_InputBoard.kfwf", FirmwareWithVersion(stKelvorIn, 199)));
        QVERIFY(WriteFile(root + "/KelvorOut_mf/Kelvor_RelayBoard.kfwf", FirmwareWithVersion(stKelvorOut, 100)));

        const CliRun run = RunFwm({"stick-info", "--stick", stick.root(), "--setup", DataFile("CliSetupUtf8.kvpf")}, {},
                                  WithDataFolder(data.path()));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const auto dated = [&stick](const QString& name) {
            const std::int32_t when = FileDosDateTime(stick.root() + "/Klvr_bin/" + name);
            return DosDateText(when) + "\t" + DosTimeText(when);
        };
        const QString bullet(ParmGridModel::PasswordBullet);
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
        QVERIFY(!dated("Kv140V1.bin").startsWith('\t'));
        QVERIFY(stick.unmountUnchanged());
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
        QTemporaryDir tmp;
        const QMap<QString, QString> paths{{"stick", tmp.filePath("stick")},
                                           {"unplugged", tmp.filePath("unplugged")},
                                           {"nowhere", tmp.filePath("nowhere")},
                                           {"large", tmp.filePath("large")},
                                           {"largeparameters", StickParameterPath(tmp.filePath("large"))},
                                           {"missingsetup", tmp.filePath("missing.kvpf")}};
        QVERIFY(QDir().mkpath(paths["stick"]));
        QVERIFY(WriteFile(paths["largeparameters"], QByteArray(MaxParameterFileSize + 1, 'a')));
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            arguments.replaceInStrings("{" + it.key() + "}", it.value());
            message.replace("{given:" + it.key() + "}", it.value()).replace("{" + it.key() + "}", Shown(it.value()));
        }
        const CliRun run = RunFwm(arguments, {}, WithDataFolder(tmp.filePath("data")));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith("kelvor-fwm: " + message) && err.count('\n') == 1, qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmStickInfo)
#include "TestKelvorFwmStickInfo.moc"
