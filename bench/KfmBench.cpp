// Measures what a technician waits for: a firmware write to the stick (against the shell's cp + sync
// of the same bytes to the same place) and the catalogue listing of the four board pages.
// Usage: kfm-bench [STICK_FOLDER]   (default: a temporary folder on the local disk)

#include "CloudCompareBench.h"
#include "firmware/BoardPage.h"
#include "firmware/StickWriteJob.h"
#include "setup/SetupFile.h"
#include "setup/TextCodec.h"
#include "shell/NoDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kfm;

namespace {

template <typename F> double medianMs(int runs, F&& work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString stick = argc > 1 ? QString::fromLocal8Bit(argv[1]) : work.filePath("stick");
    QDir().mkpath(stick);

    QByteArray image(1024 * 1024, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 31 + (i >> 10)) & 0xFF);
    const QString source = work.filePath("KelvorIn_mf/Kelvor_InputBoard.kfwf");
    if (!writeFile(source, image)) {
        std::fprintf(stderr, "kfm-bench: cannot write %s\n", qPrintable(source));
        return 1;
    }

    constexpr int Runs = 7;
    const tLinkDat noLinks{};
    bool allWritten = true;
    const double verified = medianMs(Runs, [&] {
        allWritten &=
            StickWriteJob::firmware(stKelvorIn, source, stick, noLinks)->run().outcome == StickWriteResult::Written;
    });
    const QString copyTarget = QDir(stick).filePath(QStringLiteral("cp-copy.bin"));
    // A fresh file each time, as the verified write makes one; some FUSE file systems cannot truncate.
    bool allCopied = true;
    const double copySync = medianMs(Runs, [&] {
        allCopied &=
            QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("rm -f \"$1\" && cp \"$0\" \"$1\" && sync"), source,
                               copyTarget}) == 0;
    });
    QFile::remove(copyTarget);

    // Each board's known file in its catalogue folder, so the listing reads four versions and times.
    NoDialogs dialogs;
    const QString root = work.filePath(QStringLiteral("catalogue/"));
    for (int board = stKelvor140; board <= stKelvorOut; ++board)
        writeFile(root + QString::fromLatin1(CatalogueFolders[board]) + QLatin1Char('/') +
                      ApplicationFiles[board].first().FileName,
                  image);
    const double listing = medianMs(200, [&] {
        for (int board = stKelvor140; board <= stKelvorOut; ++board) {
            BoardPage page(tSystem(board), ApplicationFiles[tSystem(board)], dialogs, BoardPageHooks{});
            page.activate(root);
        }
    });

    // A full setup file: every name given and all 24 outputs linked to three inputs each.
    SetupData setup;
    ClearData(setup);
    for (int o = 0; o < OutputCount; ++o)
        setup.LinkData[o] = {{std::uint8_t(o), std::uint8_t(o + 12), std::uint8_t(o + 24)}, std::int8_t(o), 2, 1, 0};
    ParmStrings strings;
    const QString setupFile = work.filePath(QStringLiteral("crane.kvpf"));
    QByteArray encoded;
    const double build = medianMs(200, [&] {
        CreateStringListData(setup, strings);
        encoded = EncodeSetupLines(strings);
    });
    bool allSaved = WriteParmStrings(setupFile, strings).has_value();
    const double save = medianMs(Runs, [&] { allSaved &= WriteParmStrings(setupFile, strings).has_value(); });
    bool allRead = true;
    const double read = medianMs(200, [&] {
        SetupData into;
        ParmStrings lines;
        allRead &= !LoadSysFile(setupFile, into, lines).has_value();
    });

    // A setup file of about 1.5 MB saved in Windows-1252: names of plain text, then the same with one SUB
    // (0x1A) in it, with one character in a hundred that the code page lacks, and with SUBs throughout.
    SetupData big;
    ClearData(big);
    const QString longName = QStringLiteral("Boom hoist limit switch, cab side ").repeated(600);
    for (auto& io : big.InputDefs)
        io.IOName = longName;
    for (auto& io : big.OutputDefs)
        io.IOName = longName;
    ParmStrings bigStrings;
    CreateStringListData(big, bigStrings);
    const auto ansiSave = [&](const char* label) {
        QByteArray bytes;
        const double ms = medianMs(Runs, [&] { bytes = EncodeSetupLines(bigStrings); });
        std::printf("%-58s %10.2f ms  (%lld bytes)\n", label, ms, static_cast<long long>(bytes.size()));
    };
    std::printf("stick folder: %s\n", qPrintable(stick));
    std::printf("%-58s %10.2f ms%s\n", "1 MiB firmware write, verified (median of 7)", verified,
                allWritten ? "" : "  (FAILED)");
    std::printf("%-58s %10.2f ms%s\n", "cp + sync of the same 1 MiB to the same folder (median of 7)", copySync,
                allCopied ? "" : "  (FAILED)");
    std::printf("%-58s %10.3f ms\n", "catalogue listing of the four board pages (median of 200)", listing);
    std::printf("%-58s %10.3f ms\n", "setup file of 197 lines built and encoded (median of 200)", build);
    std::printf("%-58s %10.3f ms%s\n", "setup file read from disk (median of 200)", read, allRead ? "" : "  (FAILED)");
    std::printf("%-58s %10.2f ms%s\n", "setup file saved whole, flushed (median of 7)", save,
                allSaved ? "" : "  (FAILED)");
    ansiSave("1.5 MB setup file encoded in Windows-1252 (median of 7)");
    bigStrings.lines[20][100] = QChar(0x1A);
    ansiSave("the same with one SUB in it (median of 7)");
    for (QString& line : bigStrings.lines)
        for (qsizetype k = 50; k < line.size(); k += 100)
            line[k] = QChar(0x03A9); // Omega, not in the code page
    ansiSave("the same with 1 in 100 characters lacking (median of 7)");
    for (QString& line : bigStrings.lines)
        for (qsizetype k = 70; k < line.size(); k += 100)
            line[k] = QChar(0x1A);
    ansiSave("the same with 1 in 100 a SUB as well (median of 7)");
    const CloudCompareFigure cloud = BenchCloudCompare(10000);
    std::printf("%-58s %10.3f ms  (%d of %d entries to fetch)\n",
                "10,000-file store listing compared with the index (median of 21)", cloud.medianMs, cloud.toDownload,
                cloud.indexEntries);
    std::printf("%-58s %10.3f ms\n", "its index read, every local copy looked for (median of 21)", cloud.loadIndexMs);
    return allWritten && allCopied && allRead && allSaved ? 0 : 1;
}
