/*
 * Tests UpdateArchive, which checks a downloaded update package (tar.gz or zip) and unpacks it
 * into a staging folder. WritePackage builds each package from PackageEntry lists. The rules
 * covered: every path is relative and has no .. step; no symbolic links, no hard link outside the
 * package's files, no special files and no name twice; modes lose set-id bits and group or world
 * write bits; and an existing target is refused. A refused or failed unpack must leave neither the
 * target nor anything beside it, and Check and Unpack must agree on the same bytes.
 */
#include "UpdateFixtures.h"
#include "update/UpdateArchive.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

// Lets QTest carry entry lists as a data column.
Q_DECLARE_METATYPE(QList<kfm::test::PackageEntry>)

class TestUpdateArchive : public QObject
{
    Q_OBJECT

private slots:
    void pathRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem"); // empty: allowed
        QTest::newRow("plain") << "kelvor-firmware-manager"
                               << "";
        QTest::newRow("in a folder") << "lib/libkfm.so.1"
                                     << "";
        // A leading ./ is allowed.
        QTest::newRow("dot folder of tar") << "./lib/x"
                                           << "";
        // Two dots inside a name are not a step up.
        QTest::newRow("two dots inside a name") << "lib/x..y"
                                                << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "absolute path";
        QTest::newRow("absolute, Windows") << "\\Windows\\x.dll"
                                           << "absolute path";
        // A drive letter counts as absolute, even with forward slashes.
        QTest::newRow("drive") << "C:/Windows/x.dll"
                               << "absolute path";
        QTest::newRow("climbs out") << "../x"
                                    << "climbs out";
        QTest::newRow("climbs out later") << "lib/../../x"
                                          << "climbs out";
        // Backslashes count as separators on every platform.
        QTest::newRow("climbs out, Windows separators") << "lib\\..\\..\\x"
                                                        << "climbs out";
        QTest::newRow("only dots") << ".."
                                   << "climbs out";
        // Even a .. that never goes above the root is refused, so in these rows any .. step counts
        // as climbing out.
        QTest::newRow("climbs and comes back") << "lib/../lib/x"
                                               << "climbs out";
        QTest::newRow("empty") << ""
                               << "has no name";
    }
    void pathRules()
    {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        const QString found = ErrorText(UpdateArchive::CheckPath(path));
        // Only a fragment of the wording is compared, so the message can also carry the path.
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    }

    void goodPackageUnpacksExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tar.gz") << "p.tar.gz";
        QTest::newRow("zip") << "p.zip";
    }
    void goodPackageUnpacksExactly()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString package = dir.filePath(name);
        QByteArray allBytes;
        // Every byte value from 0 to 255, repeated 300 times, so any change to the data shows up.
        for (int b = 0; b < 256; ++b)
            allBytes += char(b);
        QList<PackageEntry> entries = ProgramFiles(Version("1.2"));
        entries << PackageEntry{"./share/data.bin", allBytes.repeated(300)}
                << PackageEntry{"set-id", "x", PackageEntry::File, {}, 04755} << PackageEntry{"empty", {}};
        // Only the tar.gz row adds a hard link; the zip row has none.
        if (!name.endsWith(".zip"))
            entries << PackageEntry{"lib/libkfm-copy.so.1", {}, PackageEntry::Hardlink, "versions/1.2.0.0/lib/libkfm.so.1"};
        QVERIFY(WritePackage(package, entries));
        QCOMPARE(ErrorText(UpdateArchive::Check(package)), QString());

        const QString into = dir.filePath("staged");
        QCOMPARE(ErrorText(UpdateArchive::Unpack(package, into)), QString());
        for (const PackageEntry& e : std::as_const(entries)) {
            const QString path = QDir(into).filePath(e.path);
            // Files must match byte for byte, and a hard link must read the same as its target.
            if (e.kind == PackageEntry::File)
                QCOMPARE(ReadAll(path), e.data);
            if (e.kind == PackageEntry::Hardlink)
                QCOMPARE(ReadAll(path), ReadAll(QDir(into).filePath(e.target)));
        }
#ifndef Q_OS_WIN // POSIX modes; Windows has no executable or set-user-id bits
        const QFileInfo program(QDir(into).filePath("kelvor-firmware-manager"));
        QVERIFY(program.permissions() & QFile::ExeOwner);
        struct stat setId
        {
        };
        QCOMPARE(::stat(QFile::encodeName(QDir(into).filePath("set-id")).constData(), &setId), 0);
        QCOMPARE(setId.st_mode & 07777, mode_t(0755)); // no set-user-id bit from a download
#endif
        // The unpacked tree must report the package's own version.
        QCOMPARE(UpdateInstall::InstalledVersion(into), std::optional<ProgramVersion>(Version("1.2")));
    }

    void refusedPackageLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<PackageEntry>>("entries");
        QTest::addColumn<QString>("problem");
        const QList<PackageEntry> good = ProgramFiles(Version("1.2"));
        // Each row adds one bad entry to a good package, and the row's problem names the expected
        // refusal.
        QTest::newRow("../ entry") << "p.tar.gz" << (good + QList<PackageEntry>{{"../evil", "x"}})
                                   << "\"../evil\" climbs out";
        QTest::newRow("../ entry in a zip")
            << "p.zip" << (good + QList<PackageEntry>{{"lib/../../evil", "x"}}) << "climbs out";
        // Here the bad entry comes before the good ones.
        QTest::newRow("absolute entry") << "p.tar.gz" << (QList<PackageEntry>{{"/tmp/kfm-evil", "x"}} + good)
                                        << "absolute path";
        // No package needs a symbolic link, so none may hold one: then no chain of links can lead out.
        const QString link = "is a symbolic link";
        QTest::newRow("link to the system")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"etc", {}, PackageEntry::Symlink, "/etc"}}) << link;
        QTest::newRow("link out, then a file through it")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"up", {}, PackageEntry::Symlink, ".."}, {"up/evil", "x"}})
            << link;
        QTest::newRow("file behind an inside link")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"l", {}, PackageEntry::Symlink, "lib"}, {"l/evil", "x"}})
            << link;
        // b points to ., x1 to b/.., and each xN to x(N-1)/... Each link climbs one folder more,
        // so x12/etc/passwd ends twelve folders above the package.
        QList<PackageEntry> chain{{"b", {}, PackageEntry::Symlink, "."}, {"x1", {}, PackageEntry::Symlink, "b/.."}};
        for (int n = 2; n <= 12; ++n)
            chain << PackageEntry{QString("x%1").arg(n), {}, PackageEntry::Symlink, QString("x%1/..").arg(n - 1)};
        chain << PackageEntry{"passwd", {}, PackageEntry::Symlink, "x12/etc/passwd"};
        QTest::newRow("chained links that lead out") << "p.tar.gz" << (good + chain) << link;
        QTest::newRow("chained links that lead out, in a zip") << "p.zip" << (good + chain) << link;
        // Even a link that stays beside its target in the same folder is refused.
        QTest::newRow("library link beside its file")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"lib/libkfm.so", {}, PackageEntry::Symlink, "libkfm.so.1"}})
            << link;
        QTest::newRow("hard link to a system file")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"passwd", {}, PackageEntry::Hardlink, "/etc/passwd"}})
            << "points outside the package's files";
        // A FIFO is neither a file nor a folder and is refused.
        QTest::newRow("device-like entry")
            << "p.tar.gz" << (good + QList<PackageEntry>{{"fifo", {}, PackageEntry::Fifo}}) << "neither a file";
        // This name is already in the good list.
        QTest::newRow("a name twice") << "p.tar.gz"
                                      << (good + QList<PackageEntry>{{"KelvorFirmwareManager.INSTALL", "x"}})
                                      << "comes twice";
    }
    void refusedPackageLeavesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QList<PackageEntry>, entries);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString package = dir.filePath(name);
        QVERIFY(WritePackage(package, entries));
        // Check and Unpack must both report the row's problem.
        const QString checked = ErrorText(UpdateArchive::Check(package));
        QVERIFY2(checked.contains(problem), qPrintable(checked));

        // Unpacking into stage/staged lets the test see that nothing at all, not even a partial
        // folder, is left in stage.
        const QString into = dir.filePath("stage/staged");
        QVERIFY(QDir().mkpath(dir.filePath("stage")));
        const QString unpacked = ErrorText(UpdateArchive::Unpack(package, into));
        QVERIFY2(unpacked.contains(problem), qPrintable(unpacked));
        QVERIFY(!QFileInfo::exists(into));
        QCOMPARE(QDir(dir.filePath("stage")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // Neither ../evil beside staged nor one level higher was written.
        QVERIFY(!QFileInfo::exists(dir.filePath("stage/evil")) && !QFileInfo::exists(dir.filePath("evil")));
        // The absolute entry did not reach /tmp either.
        QVERIFY(!QFileInfo::exists("/tmp/kfm-evil"));
    }

    void installedModesAreNeverGroupOrWorldWritable_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("installed");
        // Group and world write bits are removed: 0777 becomes 0755 and 0666 becomes 0644.
        QTest::newRow("file 0777") << false << 0777 << 0755;
        // Set-user-id and set-group-id go as well, so 06777 also becomes 0755.
        QTest::newRow("file 6777") << false << 06777 << 0755;
        QTest::newRow("file 0666") << false << 0666 << 0644;
        QTest::newRow("file 0700") << false << 0700 << 0700;
        QTest::newRow("file 0755") << false << 0755 << 0755;
        // A file with no permissions still gets owner read and write, 0600.
        QTest::newRow("file 0000") << false << 0000 << 0600;
        QTest::newRow("folder 0777") << true << 0777 << 0755;
        QTest::newRow("folder 0700") << true << 0700 << 0700;
    }
    void installedModesAreNeverGroupOrWorldWritable()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX modes: a Windows file has no group or world bits");
#else
        QFETCH(bool, folder);
        QFETCH(int, mode);
        QFETCH(int, installed);
        QTemporaryDir dir;
        QList<PackageEntry> entries = ProgramFiles(Version("1.2"));
        entries << PackageEntry{"x", "data", folder ? PackageEntry::Folder : PackageEntry::File, {}, mode}
                << PackageEntry{"deep/er/file", "y"}; // its folders come from no entry
        QVERIFY(WritePackage(dir.filePath("p.tar.gz"), entries));
        const QString into = dir.filePath("staged");
        // A user who lets everyone write their new files must still get a folder only they can change.
        const mode_t umaskBefore = ::umask(0);
        const QString error = ErrorText(UpdateArchive::Unpack(dir.filePath("p.tar.gz"), into));
        ::umask(umaskBefore);
        QCOMPARE(error, QString());
        const auto modeOf = [&into](const QString& relative) {
            struct stat s
            {
            };
            // lstat judges a link itself, not what it points to, and -1 marks a missing path.
            return ::lstat(QFile::encodeName(QDir(into).filePath(relative)).constData(), &s) == 0
                       ? int(s.st_mode & 07777)
                       : -1;
        };
        QCOMPARE(QString::number(modeOf("x"), 8), QString::number(installed, 8));
        // The staging folder itself (.) is checked along with every path Tree lists, including the
        // folders made for deep/er/file.
        QStringList everything{"."};
        everything += Tree(into).keys();
        for (const QString& relative : std::as_const(everything))
            QVERIFY2(modeOf(relative) >= 0 && (modeOf(relative) & 022) == 0,
                     qPrintable(QString("%1 has mode %2").arg(relative).arg(modeOf(relative), 4, 8, QChar('0'))));
#endif
    }

    void aFullDiskFailsAndLeavesNothing()
    {
#ifdef Q_OS_WIN
        QSKIP("a full disk is made with a POSIX file size limit (RLIMIT_FSIZE)");
#else
        QTemporaryDir dir;
        QList<PackageEntry> entries = ProgramFiles(Version("1.2"));
        // 3 MiB in one file, far past the 1 MiB limit, followed by one more file.
        entries << PackageEntry{"big.bin", QByteArray("0123456789abcdef").repeated(3 * 65536)}
                << PackageEntry{"after.bin", "z"};
        QVERIFY(WritePackage(dir.filePath("p.tar.gz"), entries));
        const QString into = dir.filePath("stage/staged");
        QVERIFY(QDir().mkpath(dir.filePath("stage")));
        QString error;
        {
            const FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.set());
            error = ErrorText(UpdateArchive::Unpack(dir.filePath("p.tar.gz"), into));
        }
        // The error names the failing entry and gives the system's text for EFBIG, the error a
        // write past the size limit gets.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))) && error.contains("\"big.bin\""),
                 qPrintable(error));
        // Even the partly written files are gone from stage.
        QCOMPARE(QDir(dir.filePath("stage")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
#endif
    }

    void notAnArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("KelvorFirmwareManager 1.2.0.0\n");
        // A gzip header cut off after six bytes.
        QTest::newRow("cut-off gzip") << QByteArray("\x1f\x8b\x08\x00\x00\x00", 6);
    }
    void notAnArchive()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath("p.tar.gz"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        // Both refuse, and the failed unpack leaves no staging folder.
        QVERIFY(!UpdateArchive::Check(f.fileName()));
        QVERIFY(!UpdateArchive::Unpack(f.fileName(), dir.filePath("staged")));
        QVERIFY(!QFileInfo::exists(dir.filePath("staged")));
    }

    void checkAndUnpackReadAlike()
    {
        // A zip (found by fuzz_update_package) whose first local header names a compressed size far
        // beyond the file, while its deflate data ends where it should: skipped by that size it is cut
        // off, read through it is whole. The check must see what the unpacking sees.
        const QByteArray zip = QByteArray::fromHex(
            "504b0304140000000800564e9157235eecdd75737461722020001d0000004b656c766f724669726d776172654d616e61"
            "6765722e696e7374616c6cf34ecd29cb2f72cb2cca2d4f2c4af54dcc4b4c4f2d5230d433d233d033e00200504b030414"
            "0000000800aab16e57000000000200000000000000040000006c69622f0300504b0304140000000800aab16e572d36d6"
            "3106000000400000000e0000006c69622f6c69626b666d2e646c6ccbcea60c0000504b01021403140000000800aab16e"
            "57235eecdd200000001e0000001d0000000000000000000000a481000000004b656c766f724669726d776172654d616e"
            "616765722e696e7374616c6c504b01021403140000000800aab16e570000000002000000000000000400000000000000"
            "00000000ed415b0000006c69622f504b01021403140000000800aab16e572d36d63106000000400000000e0000000000"
            "000000000000a4817f0000006c69622f6c69626b666d2e646c6c314b05060000000003000300b9000000b10000000000");
        QTemporaryDir dir;
        QFile f(dir.filePath("p.zip"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(zip) == zip.size());
        f.close();
        const QString checked = ErrorText(UpdateArchive::Check(f.fileName()));
        const QString unpacked = ErrorText(UpdateArchive::Unpack(f.fileName(), dir.filePath("staged")));
        // Only agreement is checked: both accept the zip or both refuse it, and their wording may
        // differ.
        QVERIFY2(checked.isEmpty() == unpacked.isEmpty(), qPrintable(checked + " / " + unpacked));
    }

    void existingFolderIsNotUnpackedInto()
    {
        QTemporaryDir dir;
        QVERIFY(WritePackage(dir.filePath("p.tar.gz"), ProgramFiles(Version("1.2"))));
        QVERIFY(QDir().mkpath(dir.filePath("staged/keep")));
        // An existing folder is refused rather than merged into or replaced, and its content
        // stays.
        QVERIFY(
            ErrorText(UpdateArchive::Unpack(dir.filePath("p.tar.gz"), dir.filePath("staged"))).contains("in the way"));
        QVERIFY(QFileInfo(dir.filePath("staged/keep")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestUpdateArchive)
#include "TestUpdateArchive.moc"
