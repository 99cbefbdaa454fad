// An update package as the update client unpacks it once its hash has passed: whatever the bytes,
// nothing is ever made outside the folder it is unpacked into, no file or folder there may be written
// by group or others, nothing there is a link, and a package refused (by the check or half way
// through the unpacking) leaves nothing behind. What the check refuses, the unpacking refuses too.

#include "FuzzCheck.h"
#include "update/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Where every run lives. In memory where there is a tmpfs: the unpacker flushes every file it
// writes, which costs nothing there and would make a disk the fuzzer's bottleneck.
const QTemporaryDir& Base()
{
    static const QTemporaryDir base(
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/kfm-fuzz-update-package-XXXXXX"));
    return base;
}

int ModeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QTemporaryDir& base = Base();
    FUZZ_CHECK(base.isValid());
    const QString package = base.filePath(QStringLiteral("package"));
    {
        QFile file(package);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    QTemporaryDir parent(base.filePath(QStringLiteral("run-XXXXXX")));
    FUZZ_CHECK(parent.isValid());
    const QString folder = parent.filePath(QStringLiteral("staged"));

    const QString checked = ErrorText(UpdateArchive::Check(package));
    const QString unpacked = ErrorText(UpdateArchive::Unpack(package, folder));
    if (qEnvironmentVariableIsSet("KFM_FUZZ_VERBOSE")) // to read a finding: what each of the two said
        std::fprintf(stderr, "check: %s\nunpack: %s\n", qPrintable(checked), qPrintable(unpacked));
    FUZZ_CHECK(checked.isEmpty() || !unpacked.isEmpty());
    // Beside the run's parent only the package: an entry that climbed two levels would show here.
    FUZZ_CHECK(Entries(base.path()).size() == 2);
    if (!unpacked.isEmpty()) {
        FUZZ_CHECK(Entries(parent.path()).isEmpty());
        return 0;
    }
    FUZZ_CHECK(Entries(parent.path()) == QStringList{QStringLiteral("staged")});
    const QString root = QFileInfo(folder).canonicalFilePath();
    FUZZ_CHECK(!root.isEmpty());
    QStringList everything{root};
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        everything.append(it.next());
    for (const QString& path : std::as_const(everything)) {
        const int mode = ModeOf(path);
        FUZZ_CHECK(mode >= 0);
        FUZZ_CHECK(S_ISREG(mode) || S_ISDIR(mode));
        FUZZ_CHECK((mode & (S_IWGRP | S_IWOTH | S_ISUID | S_ISGID | S_ISVTX)) == 0);
        FUZZ_CHECK((mode & S_IRWXU) == (S_ISDIR(mode) ? S_IRWXU : (mode & S_IXUSR) | S_IRUSR | S_IWUSR));
        const QString real = QFileInfo(path).canonicalFilePath();
        FUZZ_CHECK(real == root || real.startsWith(root + QLatin1Char('/')));
    }
    return 0;
}
