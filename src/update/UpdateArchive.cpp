#include "UpdateArchive.h"

#include "StagedTree.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace kfm::UpdateArchive {

namespace {

QStringList Components(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    return parts;
}

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + path.left(200) + QLatin1Char('"');
}

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree
{
    void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadFree>;
using WriteArchive = std::unique_ptr<archive, WriteFree>;

QString EntryPath(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

QString LinkTarget(const char* utf8, const char* raw)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

QString ArchiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// libarchive's words for a failed write ("Write failed") leave out the system's reason: add it.
QString WriteError(archive* out)
{
    const QString text = ArchiveError(out);
    const int code = archive_errno(out);
    if (code <= 0)
        return text;
    const QString reason = SystemReason(code);
    return text.contains(reason) ? text : text + QStringLiteral(": ") + reason;
}

QString Damaged(archive* in)
{
    return QStringLiteral("the package is damaged (%1)").arg(ArchiveError(in));
}

QString NotUnpacked(const QString& relative, archive* out)
{
    return QStringLiteral("%1 could not be unpacked (%2)").arg(Quoted(relative), WriteError(out));
}

// The rules every entry passes, in the order the archive gives them. Keeps what earlier entries
// were, so a name that comes twice is refused too. No package needs a symbolic link, so none may come:
// then no link, nor chain of links, can lead an entry or a later reader out of the folder.
class EntryRules
{
public:
    // The entry's clean path below the folder, or why it may not be unpacked.
    Expected<QString> check(archive_entry* entry)
    {
        const QString path = EntryPath(entry);
        if (Expected<> allowed = CheckPath(path); !allowed)
            return Unexpected(std::move(allowed).error());
        QString relative = Components(path).join(QLatin1Char('/'));
        const QString key = relative.toLower(); // the Windows package lands on a file system that ignores case
        if (m_seen.contains(key))
            return Unexpected(QStringLiteral("the entry %1 comes twice").arg(Quoted(path)));
        const char* hardlinkRaw = archive_entry_hardlink(entry);
        const char* hardlinkUtf8 = archive_entry_hardlink_utf8(entry);
        if (hardlinkRaw || hardlinkUtf8) {
            const QString target = LinkTarget(hardlinkUtf8, hardlinkRaw);
            if (!CheckPath(target) || !m_files.contains(Components(target).join('/').toLower()))
                return Unexpected(
                    QStringLiteral("the hard link %1 points outside the package's files").arg(Quoted(path)));
        } else {
            switch (archive_entry_filetype(entry)) {
            case AE_IFREG:
                m_files.insert(key);
                break;
            case AE_IFDIR:
                break;
            case AE_IFLNK:
                return Unexpected(
                    QStringLiteral("the entry %1 is a symbolic link; a package holds none").arg(Quoted(path)));
            default:
                return Unexpected(QStringLiteral("the entry %1 is neither a file nor a folder").arg(Quoted(path)));
            }
        }
        m_seen.insert(key);
        return relative;
    }

private:
    QSet<QString> m_seen;
    QSet<QString> m_files;
};

Expected<ReadArchive> OpenPackage(const QString& archivePath)
{
    ReadArchive a(archive_read_new());
    // Only the two package kinds; no other format or filter is ever looked at.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return Unexpected(QStringLiteral("the package cannot be opened as an archive (%1)").arg(ArchiveError(a.get())));
    return a;
}

// The next entry's header; null at the end.
Expected<archive_entry*> NextEntry(archive* a)
{
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF)
        return nullptr;
    if (status < ARCHIVE_WARN)
        return Unexpected(Damaged(a));
    return entry;
}

// Copies the entry's data to `out`, or only reads it without one, and counts it into `total`; says where
// its last byte landed. A write that libarchive only warns about (a full disk: "Write failed") fails the
// unpacking: the file would be short.
Expected<qint64> CopyData(archive* in, archive* out, const QString& relative, qint64& total)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 end = 0;
    for (;;) {
        const int status = archive_read_data_block(in, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return end;
        if (status < ARCHIVE_WARN)
            return Unexpected(Damaged(in));
        total += qint64(size);
        if (total > MaxUnpackedBytes)
            return Unexpected(QStringLiteral("the package unpacks to more than %1 bytes").arg(MaxUnpackedBytes));
        if (out && archive_write_data_block(out, block, size, offset) < ARCHIVE_OK)
            return Unexpected(QStringLiteral("%1 could not be written (%2)").arg(Quoted(relative), WriteError(out)));
        end = std::max(end, qint64(offset) + qint64(size));
    }
}

Expected<> UnpackInto(const QString& archivePath, const QString& root, const std::function<bool()>& cancelled)
{
    Expected<ReadArchive> in = OpenPackage(archivePath);
    if (!in)
        return Unexpected(std::move(in).error());
    WriteArchive out(archive_write_disk_new());
    // Our own checks come first; these make libarchive refuse the same faults should one slip past.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    EntryRules rules;
    qint64 total = 0;
    for (;;) {
        const Expected<archive_entry*> next = NextEntry(in->get());
        if (!next)
            return Unexpected(next.error());
        archive_entry* entry = *next;
        if (!entry)
            break;
        if (cancelled && cancelled())
            return Unexpected(QStringLiteral("cancelled"));
        const Expected<QString> checked = rules.check(entry);
        if (!checked)
            return Unexpected(checked.error());
        const QString& relative = *checked;
        if (relative.isEmpty()) { // the archive's own "./": nothing to make, but read as Check() reads it,
            // so that data it cannot decompress fails here too
            if (const Expected<qint64> end = CopyData(in->get(), nullptr, relative, total); !end)
                return Unexpected(end.error());
            continue;
        }
        const QString destination = root + QLatin1Char('/') + relative;
        archive_entry_set_pathname(entry, QFile::encodeName(destination).constData());
        if (archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry)) {
            const QString target =
                Components(LinkTarget(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry)))
                    .join(QLatin1Char('/'));
            archive_entry_set_hardlink(entry, QFile::encodeName(root + QLatin1Char('/') + target).constData());
        }
        // No set-user-id or sticky bits from a download, and nothing that others may change; the owner
        // can always read and write.
        const int type = archive_entry_filetype(entry);
        const bool hardlink = archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry);
        archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0755) | (type == AE_IFDIR ? 0700 : 0600));
        if (archive_write_header(out.get(), entry) < ARCHIVE_OK)
            return Unexpected(NotUnpacked(relative, out.get()));
        const Expected<qint64> end = CopyData(in->get(), out.get(), relative, total);
        if (!end)
            return Unexpected(end.error());
        if (archive_write_finish_entry(out.get()) < ARCHIVE_OK)
            return Unexpected(NotUnpacked(relative, out.get()));
        // What the disk holds now is what the package gives: a file cut short fails here, not at its start.
        if (type == AE_IFREG && !hardlink) {
            const qint64 expected = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : *end;
            const qint64 written = QFileInfo(destination).size();
            if (written != expected)
                return Unexpected(QStringLiteral("%1 was unpacked with %2 of its %3 bytes")
                                      .arg(Quoted(relative))
                                      .arg(written)
                                      .arg(expected));
            // On its way to the disk while the next files unpack, so that Settle() mostly waits for nothing.
            WriteBehind(destination);
        }
    }
    if (archive_write_close(out.get()) < ARCHIVE_OK)
        return Unexpected(QStringLiteral("the unpacked files could not be finished (%1)").arg(WriteError(out.get())));
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return StagedTree::Settle(root);
}

} // namespace

Expected<> CheckPath(const QString& path)
{
    if (path.isEmpty())
        return Unexpected(QStringLiteral("an entry has no name"));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        (path.size() >= 2 && path[0].isLetter() && path[1] == QLatin1Char(':')))
        return Unexpected(QStringLiteral("the entry %1 is an absolute path").arg(Quoted(path)));
    if (Components(path).contains(QStringLiteral("..")))
        return Unexpected(QStringLiteral("the entry %1 climbs out of its folder with \"..\"").arg(Quoted(path)));
    if (path.contains(QChar(0)))
        return Unexpected(QStringLiteral("the entry %1 holds a zero character").arg(Quoted(path)));
    return {};
}

Expected<> Check(const QString& archivePath)
{
    Expected<ReadArchive> in = OpenPackage(archivePath);
    if (!in)
        return Unexpected(std::move(in).error());
    EntryRules rules;
    qint64 total = 0;
    for (;;) {
        const Expected<archive_entry*> entry = NextEntry(in->get());
        if (!entry)
            return Unexpected(entry.error());
        if (!*entry)
            return {};
        const Expected<QString> relative = rules.check(*entry);
        if (!relative)
            return Unexpected(relative.error());
        // Read as Unpack() reads it: skipping would trust the sizes in the headers, which a damaged zip
        // may give otherwise than its data, so the two could see different entries.
        if (const Expected<qint64> end = CopyData(in->get(), nullptr, *relative, total); !end)
            return Unexpected(end.error());
    }
}

Expected<> Unpack(const QString& archivePath, const QString& folder, const std::function<bool()>& cancelled)
{
    if (QFileInfo::exists(folder))
        return Unexpected(QStringLiteral("the folder %1 is in the way").arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkdir(folder))
        return Unexpected(QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
    // Nobody else may look in while it is half done; it is opened to reading once it is whole.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // libarchive refuses to write through any link on the way, also one above the folder itself
    // (a /tmp that is a link): give it the real path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    Expected<> unpacked = UnpackInto(archivePath, root, cancelled);
    if (!unpacked)
        QDir(root).removeRecursively();
    return unpacked;
}

} // namespace kfm::UpdateArchive
