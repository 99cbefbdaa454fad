#include "CloudFileSync.h"

#include "CloudTexts.h"

#include <QDir>
#include <QFileInfo>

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

QString CloudFileSync::LoadIndex()
{
    m_pcView = tFileIndxData{};
    QStringList lines;
    QString error;
    if (!CloudIndex::ReadIndexFile(indexPath(), lines, error))
        return error.isEmpty() ? QString() : QStringLiteral("the index file could not be read: ") + error;
    // A damaged index is treated as none: every file is offered again, and the next download rewrites it.
    if (const QString why = CloudIndex::ParseFileIndxData(lines, m_pcView); !why.isEmpty())
        return QStringLiteral("the index file is damaged (%1)").arg(why);
    CheckExistingLocal();
    return {};
}

void CloudFileSync::CheckExistingLocal()
{
    for (qsizetype i = 1; i < m_pcView.FileRecord.size(); ++i) {
        tFileDataDropBox& entry = m_pcView.FileRecord[i];
        if (entry.DirFile == texts::File &&
            !QFileInfo::exists(
                QDir(m_dataFolder)
                    .filePath(entry.Folder.isEmpty() ? entry.FileName : entry.Folder + u'/' + entry.FileName)))
            entry.LocalIndx = 0;
    }
}

bool CloudFileSync::PlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (c.unicode() >= 0x80 && c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void CloudFileSync::UpdateStrList(const QList<CloudItem>& topLevel)
{
    m_working = tFileIndxData{};
    m_refused.clear();
    tFileDataDropBox top;
    top.DirFile = texts::Dir;
    top.FileName = texts::StoreTopFolder;
    m_working.append(top);
    walk(topLevel, {});
}

void CloudFileSync::walk(const QList<CloudItem>& items, const QString& folder)
{
    QList<const CloudItem*> folders;
    for (const CloudItem& item : items) {
        if (!PlainName(item.name)) {
            m_refused.append(item.path.isEmpty() ? item.name : item.path);
            continue;
        }
        if (item.folder) {
            folders.append(&item);
            continue;
        }
        tFileDataDropBox entry;
        entry.DirFile = texts::File;
        entry.FileName = item.name;
        entry.RemoteIndx = CloudIndex::DayCount(item.modified);
        entry.Folder = folder;
        entry.StorePath = item.path;
        entry.ContentHash = item.contentHash;
        m_working.append(std::move(entry));
    }
    for (const CloudItem* sub : folders) {
        tFileDataDropBox entry;
        entry.DirFile = texts::Dir;
        entry.FileName = sub->name;
        m_working.append(std::move(entry));
        walk(sub->children, sub->name);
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

QString CloudFileSync::WriteIndxFile() const
{
    return CloudIndex::WriteIndxFile(indexPath(), m_working);
}

} // namespace kfm
