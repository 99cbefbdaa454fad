#include "DropboxListing.h"

namespace kfm {

CloudItem DropboxListing::itemOf(const QJsonObject& entry)
{
    CloudItem item;
    item.folder = entry.value(".tag").toString() == QLatin1String("folder");
    item.path = entry.value("path_display").toString();
    item.name = entry.value("name").toString();
    if (item.name.isEmpty())
        item.name = item.path.section('/', -1);
    if (!item.folder) {
        item.modified = QDateTime::fromString(entry.value("server_modified").toString(), Qt::ISODate).toUTC();
        item.contentHash = entry.value("content_hash").toString();
        item.size = entry.value("size").toInteger();
    }
    return item;
}

void DropboxListing::add(const QJsonArray& entries)
{
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString tag = entry.value(".tag").toString();
        if (tag != QLatin1String("file") && tag != QLatin1String("folder"))
            continue; // "deleted", or a kind this program does not know
        const QString display = entry.value("path_display").toString();
        const QStringList displaySegments = display.split('/', Qt::SkipEmptyParts);
        QStringList lowerSegments = entry.value("path_lower").toString().split('/', Qt::SkipEmptyParts);
        if (lowerSegments.size() != displaySegments.size())
            lowerSegments = display.toLower().split('/', Qt::SkipEmptyParts);
        if (displaySegments.isEmpty())
            continue;
        Node* node = nodeFor(displaySegments, lowerSegments, tag == QLatin1String("folder"));
        // A folder made earlier for an item listed before it keeps its place and its items.
        node->item = itemOf(entry);
    }
}

DropboxListing::Node* DropboxListing::nodeFor(const QStringList& displaySegments, const QStringList& lowerSegments,
                                              bool folder)
{
    Node* parent = nullptr;
    QString lowerPath;
    QString displayPath;
    for (qsizetype i = 0; i < displaySegments.size(); ++i) {
        lowerPath += '/' + lowerSegments[i];
        displayPath += '/' + displaySegments[i];
        Node*& node = m_byLowerPath[lowerPath];
        if (!node) {
            m_nodes.push_back(std::make_unique<Node>());
            node = m_nodes.back().get();
            node->item.name = displaySegments[i];
            node->item.path = displayPath;
            node->item.folder = folder || i + 1 < displaySegments.size();
            (parent ? parent->children : m_top).push_back(node);
        }
        parent = node;
    }
    return parent;
}

QList<CloudItem> DropboxListing::build(const std::vector<Node*>& nodes)
{
    QList<CloudItem> items;
    items.reserve(qsizetype(nodes.size()));
    for (const Node* node : nodes) {
        CloudItem item = node->item;
        item.children = build(node->children);
        items << std::move(item);
    }
    return items;
}

QList<CloudItem> DropboxListing::tree() const
{
    return build(m_top);
}

} // namespace kfm
