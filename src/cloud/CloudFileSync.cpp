#include "CloudFileSync.h"

#include "CloudTexts.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace kfm {

namespace {

// An entry's identity: its kind, its folder and its name. Views into the entry, so building the
// lookup of a large listing allocates nothing per entry.
struct EntryKey
{
    QStringView kind;
    QStringView folder;
    QStringView name;
    friend bool operator==(const EntryKey& a, const EntryKey& b)
    {
        return a.kind == b.kind && a.folder == b.folder && a.name == b.name;
    }
};

size_t qHash(const EntryKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.kind, key.folder, key.name);
}

EntryKey Key(const tFileDataDropBox& entry)
{
    return {entry.DirFile, entry.Folder, entry.FileName};
}

} // namespace

CloudFileSync::CloudFileSync(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString CloudFileSync::indexPath() const
{
    return QDir(m_dataFolder).filePath(texts::IndexFileName);
}

QString CloudFileSync::lockPath() const
{
    return QDir(m_dataFolder).filePath(texts::LockFileName);
}

Expected<> CloudFileSync::LoadIndex()
{
    m_pcView = tFileIndxData{};
    const Expected<std::optional<QStringList>> lines = CloudIndex::ReadIndexFile(indexPath());
    if (!lines)
        return Unexpected(QStringLiteral("the index file could not be read: ") + lines.error());
    if (!lines->has_value())
        return {}; // no index yet: every file counts as never fetched
    // A damaged index is treated as none: every file is offered again, and the next download rewrites it.
    Expected<tFileIndxData> view = CloudIndex::ParseFileIndxData(**lines);
    if (!view)
        return Unexpected(QStringLiteral("the index file is damaged (%1)").arg(view.error()));
    m_pcView = std::move(view).value();
    CheckExistingLocal();
    return {};
}

namespace {

// A name as the file system compares it.
QString AsCompared(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toCaseFolded();
#else
    return name;
#endif
}

// The names in `folder`, from one listing: no system call per file (a broken link is no file).
QSet<QString> NamesIn(const QString& folder)
{
    QSet<QString> names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        names.insert(AsCompared(entries.fileName()));
    }
    return names;
}

} // namespace

void CloudFileSync::CheckExistingLocal()
{
    // One listing per folder instead of a look-up per file: a sync with nothing to fetch costs about
    // its store listing, however many files the index holds.
    QHash<QString, QSet<QString>> present;
    const QDir data(m_dataFolder);
    for (qsizetype i = 1; i < m_pcView.FileRecord.size(); ++i) {
        tFileDataDropBox& entry = m_pcView.FileRecord[i];
        if (entry.DirFile != texts::File)
            continue;
        auto names = present.find(entry.Folder);
        if (names == present.end())
            names = present.insert(entry.Folder,
                                   NamesIn(entry.Folder.isEmpty() ? m_dataFolder : data.filePath(entry.Folder)));
        if (!names->contains(AsCompared(entry.FileName)))
            entry.LocalIndx = 0;
    }
}

bool CloudFileSync::PlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
        if (c.unicode() >= 0x80 && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            return false;
    }
    return true;
}

bool CloudFileSync::WindowsCanStore(const QString& name)
{
    for (const QChar c : name)
        if (QStringView(u"<>:\"|?*").contains(c))
            return false;
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    // Windows takes the part before the first dot, without trailing spaces, for the device: "con.txt"
    // and "NUL .bin" are devices too. The superscript digits count as digits there.
    const QStringView base = QStringView(name).left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    QStringView device = base;
    while (device.endsWith(u' '))
        device.chop(1);
    if (device.size() == 3)
        for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
            if (device.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                return false;
    if (device.size() == 4 && (device.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                               device.left(3).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0))
        if (const QChar digit = device.at(3);
            (digit >= u'0' && digit <= u'9') || QStringView(u"\u00B9\u00B2\u00B3").contains(digit))
            return false;
    return true;
}

namespace {

// Why a listed item cannot be used; empty when it can.
QString Unusable(const CloudItem& item)
{
    const QString shown = item.path.isEmpty() ? item.name : item.path;
    if (!CloudFileSync::PlainName(item.name))
        return texts::NoPlainName(shown);
    if (!CloudFileSync::WindowsCanStore(item.name))
        return texts::NoWindowsName(shown);
    if (item.folder)
        return {};
    if (!item.modified.isValid())
        return texts::NoUsableTime(shown);
    if (item.size < 0)
        return texts::NoListedSize(shown);
    return {};
}

} // namespace

namespace {

// Items of the tree, at every level.
qsizetype ItemCount(const QList<CloudItem>& topLevel)
{
    qsizetype count = 0;
    std::vector<const QList<CloudItem>*> pending{&topLevel};
    while (!pending.empty()) {
        const QList<CloudItem>* items = pending.back();
        pending.pop_back();
        count += items->size();
        for (const CloudItem& item : *items)
            if (!item.children.isEmpty())
                pending.push_back(&item.children);
    }
    return count;
}

} // namespace

void CloudFileSync::UpdateStrList(const QList<CloudItem>& topLevel)
{
    m_working = tFileIndxData{};
    m_working.FileRecord.reserve(ItemCount(topLevel) + 2);
    m_unusable.clear();
    tFileDataDropBox top;
    top.DirFile = texts::Dir;
    top.FileName = texts::StoreTopFolder;
    m_working.append(top);

    // Which store folder fills each folder of the data folder, by its name in lower case (one folder on
    // Windows); the top folder's files take their own names there, the index file and its lock theirs.
    QHash<QString, QString> taken{{texts::IndexFileName.toLower(), texts::IndexFileName},
                                  {texts::LockFileName.toLower(), texts::LockFileName}};
    struct Level
    {
        const QList<CloudItem>* items;
        const CloudItem* folder; // null: the store's top folder
    };
    // Depth first, a folder's sub-folders in listing order: the order the working list has always had.
    std::vector<Level> pending{{&topLevel, nullptr}};
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        QList<const CloudItem*> files;
        QList<const CloudItem*> folders;
        for (const CloudItem& item : *level.items) {
            if (const QString why = Unusable(item); !why.isEmpty())
                m_unusable.append(why);
            else
                (item.folder ? folders : files).append(&item);
        }
        const QString folder = level.folder ? level.folder->name : QString();
        if (level.folder) {
            const QString shown = level.folder->path.isEmpty() ? folder : level.folder->path;
            if (const auto owner = taken.constFind(folder.toLower()); !files.isEmpty() && owner != taken.cend()) {
                m_unusable.append(texts::SameFolderOnPc(shown, folder, *owner));
                files.clear();
            } else {
                if (!files.isEmpty())
                    taken.insert(folder.toLower(), shown);
                tFileDataDropBox entry;
                entry.DirFile = texts::Dir;
                entry.FileName = folder;
                m_working.append(std::move(entry));
            }
        }
        QHash<QString, QString> names; // this folder's files by their names in lower case
        for (const CloudItem* file : std::as_const(files)) {
            const QString shown = file->path.isEmpty() ? file->name : file->path;
            const QString lower = file->name.toLower();
            if (!level.folder && file->name.compare(texts::IndexFileName, Qt::CaseInsensitive) == 0) {
                m_unusable.append(texts::NameOfTheIndex(shown));
                continue;
            }
            if (!level.folder && file->name.compare(texts::LockFileName, Qt::CaseInsensitive) == 0) {
                m_unusable.append(texts::NameOfTheLock(shown));
                continue;
            }
            if (const auto first = names.constFind(lower); first != names.cend()) {
                m_unusable.append(texts::SameFileOnPc(shown, *first));
                continue;
            }
            names.insert(lower, shown);
            if (!level.folder)
                taken.insert(lower, shown);
            tFileDataDropBox entry;
            entry.DirFile = texts::File;
            entry.FileName = file->name;
            entry.RemoteIndx = CloudIndex::DayCount(file->modified);
            entry.Folder = folder;
            entry.StorePath = file->path;
            entry.ContentHash = file->contentHash;
            entry.Size = file->size;
            m_working.append(std::move(entry));
        }
        for (auto sub = folders.crbegin(); sub != folders.crend(); ++sub)
            pending.push_back({&(*sub)->children, *sub});
    }
}

void CloudFileSync::UpdateFileIndxRecordsTemp()
{
    QHash<EntryKey, double> local;
    local.reserve(m_pcView.FileRecord.size());
    for (const tFileDataDropBox& entry : m_pcView.FileRecord)
        if (const EntryKey key = Key(entry); !local.contains(key)) // the first of a name, as before
            local.insert(key, entry.LocalIndx);
    for (tFileDataDropBox& entry : m_working.FileRecord)
        if (const auto found = local.constFind(Key(entry)); found != local.cend())
            entry.LocalIndx = *found;
}

QList<int> CloudFileSync::filesToDownload() const
{
    QList<int> files;
    for (int i = 0; i < m_working.FileRecord.size(); ++i) {
        const tFileDataDropBox& entry = m_working.FileRecord.at(i);
        if (entry.DirFile == texts::File && !CloudIndex::SameMillisecond(entry.RemoteIndx, entry.LocalIndx))
            files.append(i);
    }
    return files;
}

int CloudFileSync::CountFilesToDownload() const
{
    return static_cast<int>(filesToDownload().size());
}

QString CloudFileSync::targetFile(int entry) const
{
    const tFileDataDropBox& e = m_working.FileRecord.at(entry);
    const QDir data(m_dataFolder);
    return e.Folder.isEmpty() ? data.filePath(e.FileName) : data.filePath(e.Folder + u'/' + e.FileName);
}

void CloudFileSync::markDownloaded(int entry)
{
    tFileDataDropBox& e = m_working.FileRecord[entry];
    e.LocalIndx = e.RemoteIndx;
}

Expected<> CloudFileSync::WriteIndxFile() const
{
    return CloudIndex::WriteIndxFile(indexPath(), m_working);
}

void CloudFileSync::RemoveSaveLeftovers() const
{
    QHash<QString, QSet<QString>> recorded; // folder -> the names of its files
    recorded[QString()].insert(QFileInfo(indexPath()).fileName());
    for (const tFileDataDropBox& entry : m_working.FileRecord)
        if (entry.DirFile == texts::File)
            recorded[entry.Folder].insert(entry.FileName);
    const QDir data(m_dataFolder);
    for (auto folder = recorded.cbegin(); folder != recorded.cend(); ++folder) {
        const QDir dir(folder.key().isEmpty() ? m_dataFolder : data.filePath(folder.key()));
        for (const QString& candidate : dir.entryList({QStringLiteral("*.??????")}, QDir::Files | QDir::Hidden)) {
            const QString name = candidate.chopped(7);
            if (!folder->contains(candidate) && folder->contains(name) && IsSaveLeftover(candidate, name))
                QFile::remove(dir.filePath(candidate));
        }
    }
}

} // namespace kfm
