#pragma once

#include "cloud/CloudStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace kfm {

// Builds the store's folder tree from the pages of a recursive `list_folder`: entries come as a flat
// list of paths, a folder's entry not necessarily before its items, and the store compares paths
// without regard to case (and so does Windows). Missing parents are made; each folder keeps its items in listing order.
// The work grows with the listing's size: no path is rebuilt per level, and nothing recurses.
class DropboxListing final
{
public:
    // Levels a store path may have, its own name included. Real stores are a few levels deep; the tree
    // handed on (a QList of CloudItem in each folder) is freed recursively, so its depth stays small.
    static constexpr int MaxDepth = 256;
    // Entries a whole listing may hold (the store of firmware holds a few thousand).
    static constexpr qint64 MaxEntries = 1000000;
    // Pages without entries in a row after which a listing that still says "more" is given up.
    static constexpr int MaxEmptyPages = 100;

    // Takes in one page (the JSON body of `list_folder` or its `continue`). Empty text when it was
    // taken in; then `next` is the cursor to continue from, or empty when the listing is complete.
    // Else why the listing cannot be used (and `next` is empty).
    QString addPage(const QByteArray& body, QString& next);
    // Takes in one page's `entries`; deleted entries are skipped. Empty text, or why not.
    QString add(const QJsonArray& entries);
    // Entries taken in so far, deleted ones included.
    qint64 entryCount() const { return m_entries; }
    // The top level of the tree so far, with every folder's items.
    QList<CloudItem> tree() const;

    // The store's `path_display` entries from one JSON `entries` item. A size that is missing or no
    // whole number of bytes reads as -1, a time that is missing or none as an invalid time.
    static CloudItem itemOf(const QJsonObject& entry);

private:
    struct Node
    {
        CloudItem item;
        std::vector<Node*> children;
    };

    // The node of a path, made with its missing parents; null when the path or a parent is known as the
    // other kind (a file where a folder is, or the other way round).
    Node* nodeFor(const QString& display, const QList<QStringView>& segments, bool folder);
    // Fills an item from its entry, read once: a listing holds thousands.
    void fill(CloudItem& item, const QJsonObject& entry, bool folder, const QString& display);

    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<Node*> m_top;
    // A node by its parent (null: the top) and its name in lower case.
    QHash<std::pair<const Node*, QString>, Node*> m_byParentAndName;
    // The folder of the last entry: a listing names a folder's items one after another.
    QString m_lastFolderPath;
    Node* m_lastFolder = nullptr;
    // The last file time read, and its text: many files of a store share one.
    QString m_lastTimeText;
    QDateTime m_lastTime;
    QSet<QString> m_cursors;
    qint64 m_entries = 0;
    int m_emptyPages = 0;
};

} // namespace kfm
