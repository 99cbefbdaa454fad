#include "DropboxListing.h"

#include <QJsonDocument>

namespace kfm {

namespace {

const char* const Unreadable = "The store's answer could not be read.";
const char* const RepeatedCursor = "The store's listing did not end: it went back to a page it had sent before.";
const char* const EmptyPages = "The store's listing did not end: %1 pages in a row held no entries.";
const char* const TooMany = "The store's listing holds more than %1 entries.";
const char* const TooDeep = "The store's listing holds %1, which is more than %2 levels deep.";
const char* const FileAndFolder = "The store's listing holds %1 both as a file and as a folder.";

// A path short enough for a message: its start and its end.
QString Shortened(const QString& path)
{
    return path.size() <= 100 ? path : path.left(60) + QStringLiteral("...") + path.right(30);
}

} // namespace

CloudItem DropboxListing::itemOf(const QJsonObject& entry)
{
    CloudItem item;
    item.folder = entry.value(".tag").toString() == QLatin1String("folder");
    item.path = entry.value("path_display").toString();
    // The path's own last name, so that no entry can name a file other than the one at its path.
    const qsizetype end = item.path.size() - (item.path.endsWith(u'/') ? 1 : 0);
    const qsizetype start = item.path.lastIndexOf(u'/', end - 1) + 1;
    item.name = end > 0 ? item.path.mid(start, end - start) : QString();
    if (!item.folder) {
        item.modified = QDateTime::fromString(entry.value("server_modified").toString(), Qt::ISODate).toUTC();
        item.contentHash = entry.value("content_hash").toString();
        const QJsonValue size = entry.value("size");
        item.size = size.isDouble() ? size.toInteger(-1) : -1;
        if (item.size < 0)
            item.size = -1;
    }
    return item;
}

QString DropboxListing::addPage(const QByteArray& body, QString& next)
{
    next.clear();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject json = document.object();
    if (!document.isObject() || !json.value("entries").isArray())
        return Unreadable;
    const QJsonArray entries = json.value("entries").toArray();
    if (const QString error = add(entries); !error.isEmpty())
        return error;
    if (!json.value("has_more").toBool())
        return {};
    const QString cursor = json.value("cursor").toString();
    if (cursor.isEmpty())
        return Unreadable;
    // A store that says "more" for ever ends here: through a cursor it gave before, or through pages
    // that bring nothing. Pages that bring entries end at MaxEntries.
    if (m_cursors.contains(cursor))
        return RepeatedCursor;
    m_emptyPages = entries.isEmpty() ? m_emptyPages + 1 : 0;
    if (m_emptyPages >= MaxEmptyPages)
        return QString(EmptyPages).arg(MaxEmptyPages);
    m_cursors.insert(cursor);
    next = cursor;
    return {};
}

QString DropboxListing::add(const QJsonArray& entries)
{
    m_entries += entries.size();
    if (m_entries > MaxEntries)
        return QString(TooMany).arg(MaxEntries);
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString tag = entry.value(".tag").toString();
        if (tag != QLatin1String("file") && tag != QLatin1String("folder"))
            continue; // "deleted", or a kind this program does not know
        const QString display = entry.value("path_display").toString();
        const QStringList displaySegments = display.split('/', Qt::SkipEmptyParts);
        if (displaySegments.isEmpty())
            continue;
        if (displaySegments.size() > MaxDepth)
            return QString(TooDeep).arg(Shortened(display)).arg(MaxDepth);
        Node* node = nodeFor(displaySegments, tag == QLatin1String("folder"));
        if (!node)
            return QString(FileAndFolder).arg(Shortened(display));
        // A folder made earlier for an item listed before it keeps its place and its items.
        node->item = itemOf(entry);
    }
    return {};
}

DropboxListing::Node* DropboxListing::nodeFor(const QStringList& displaySegments, bool folder)
{
    Node* parent = nullptr;
    QString displayPath;
    for (qsizetype i = 0; i < displaySegments.size(); ++i) {
        displayPath += '/' + displaySegments[i];
        // Keyed by the parent and one name, so a lookup costs the name's length, not the path's. The
        // displayed names in lower case, not the store's `path_lower`: two items of one folder whose
        // names differ in case alone would land on one file on Windows.
        Node*& node = m_byParentAndName[{parent, displaySegments[i].toLower()}];
        if (!node) {
            m_nodes.push_back(std::make_unique<Node>());
            node = m_nodes.back().get();
            node->item.name = displaySegments[i];
            node->item.path = displayPath;
            node->item.folder = folder || i + 1 < displaySegments.size();
            (parent ? parent->children : m_top).push_back(node);
        } else if (node->item.folder != (folder || i + 1 < displaySegments.size())) {
            // A store that changed while it was listed, or one that lies: no file may hold items.
            return nullptr;
        }
        parent = node;
    }
    return parent;
}

QList<CloudItem> DropboxListing::tree() const
{
    QList<CloudItem> top;
    // A folder's list is filled whole before any of its items' lists, so the addresses kept in
    // `pending` stay valid.
    std::vector<std::pair<const std::vector<Node*>*, QList<CloudItem>*>> pending{{&m_top, &top}};
    while (!pending.empty()) {
        const auto [nodes, items] = pending.back();
        pending.pop_back();
        items->reserve(qsizetype(nodes->size()));
        for (const Node* node : *nodes)
            items->append(node->item);
        for (qsizetype i = 0; i < items->size(); ++i)
            if (!(*nodes)[size_t(i)]->children.empty())
                pending.push_back({&(*nodes)[size_t(i)]->children, &(*items)[i].children});
    }
    return top;
}

} // namespace kfm
