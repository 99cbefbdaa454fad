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

    // Reads the index file into the PC view and clears the local time of files missing on the PC.
    // Without an index every file counts as never fetched. Empty text, or why the index was not used.
    QString LoadIndex();
    void CheckExistingLocal();
    // Walks the store's tree into a fresh working list, under the store's top folder; a folder's files
    // come before its sub-folders, so each file follows its own folder's line. Items whose names are
    // no plain file name are left out and named in refusedNames().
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
    QString WriteIndxFile() const;

    // Whether a store name can be used as a local file name without leaving its folder.
    static bool PlainName(const QString& name);

    const tFileIndxData& FileIndxData() const { return m_pcView; }
    const tFileIndxData& FileIndxDataTemp() const { return m_working; }
    const QStringList& refusedNames() const { return m_refused; }

private:
    void walk(const QList<CloudItem>& items, const QString& folder);

    QString m_dataFolder;
    tFileIndxData m_pcView;
    tFileIndxData m_working;
    QStringList m_refused;
};

} // namespace kfm
