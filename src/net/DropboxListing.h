#pragma once

#include "cloud/CloudStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace kfm {

// Builds the store's folder tree from the pages of a recursive `list_folder`: entries come as a flat
// list of paths, a folder's entry not necessarily before its items, and the store compares paths
// without regard to case. Missing parents are made; each folder keeps its items in listing order.
class DropboxListing final
{
public:
    // Takes in one page's `entries`; deleted entries are skipped.
    void add(const QJsonArray& entries);
    // The top level of the tree so far, with every folder's items.
    QList<CloudItem> tree() const;

    // The store's `path_display` entries from one JSON `entries` item.
    static CloudItem itemOf(const QJsonObject& entry);

private:
    struct Node
    {
        CloudItem item;
        std::vector<Node*> children;
    };

    Node* nodeFor(const QStringList& displaySegments, const QStringList& lowerSegments, bool folder);
    static QList<CloudItem> build(const std::vector<Node*>& nodes);

    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<Node*> m_top;
    QHash<QString, Node*> m_byLowerPath;
};

} // namespace kfm
