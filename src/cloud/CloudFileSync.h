#pragma once

#include "CloudIndex.h"
#include "CloudStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kfm {

// The comparison of the store with the PC: the PC view read from the index file, the working list
// walked from the store's listing, the count of what is to be fetched, and where each file lands.
// Lookups go through hashes, so the work grows with the store's size, not with its square.
class CloudFileSync final
{
public:
    explicit CloudFileSync(QString dataFolder);

    QString dataFolder() const { return m_dataFolder; }
    QString indexPath() const;
    // The lock beside the index that one sync of the catalogue holds at a time.
    QString lockPath() const;

    // Reads the index file into the PC view and clears the local time of files missing on the PC.
    // Without an index every file counts as never fetched. On failure, why the index was not used.
    Expected<> LoadIndex();
    void CheckExistingLocal();
    // Walks the store's tree into a fresh working list, under the store's top folder; a folder's files
    // come before its sub-folders, so each file follows its own folder's line. What cannot be used is
    // left out and named in unusable(): names that are no plain file name or that Windows cannot store
    // (with all below them), files without a usable time or size, a top file named like the index or its
    // lock, a file named like an earlier one of its folder but for case, and a folder whose files would
    // land in a folder on the PC that an earlier store folder of the same name (in any case) fills.
    // Any depth, without recursion.
    void UpdateStrList(const QList<CloudItem>& topLevel);
    // Takes the local time of each working entry over from the PC view's entry of the same folder,
    // kind and name.
    void UpdateFileIndxRecordsTemp();
    // Files whose store time differs from the time of the copy on the PC (or that have none).
    int CountFilesToDownload() const;
    QList<int> filesToDownload() const;
    // Where the working entry's file lands: data folder + its folder's name + its name.
    QString targetFile(int entry) const;
    void markDownloaded(int entry);
    Expected<> WriteIndxFile() const;
    // Removes the whole copies a sync stopped in the instant before a rename left beside the index
    // and the files it records. Called under the catalogue's lock, when no other sync writes here.
    void RemoveSaveLeftovers() const;

    // Whether a store name can be used as a local file name without leaving its folder, and shows as
    // what it is: no control or invisible formatting character (which could turn a name around), no
    // broken surrogate pair.
    static bool PlainName(const QString& name);
    // Whether Windows can store a file of this name: none of its reserved characters, no trailing dot
    // or space, no device name (also with an extension). Checked on every system, so that a catalogue
    // holds the same files everywhere.
    static bool WindowsCanStore(const QString& name);

    const tFileIndxData& FileIndxData() const { return m_pcView; }
    const tFileIndxData& FileIndxDataTemp() const { return m_working; }
    // One line for each entry of the last listing that is not used, saying why (texts::NotUsedHeading).
    const QStringList& unusable() const { return m_unusable; }

private:
    QString m_dataFolder;
    tFileIndxData m_pcView;
    tFileIndxData m_working;
    QStringList m_unusable;
};

} // namespace kfm
