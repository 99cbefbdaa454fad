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
    DropboxListing().fill(item, entry, entry.value(u".tag").toString() == QLatin1String("folder"),
                          entry.value(u"path_display").toString());
    return item;
}

void DropboxListing::fill(CloudItem& item, const QJsonObject& entry, bool folder, const QString& display)
{
    item.folder = folder;
    item.path = display;
    // The path's own last name, so that no entry can name a file other than the one at its path.
    const qsizetype end = display.size() - (display.endsWith(u'/') ? 1 : 0);
    const qsizetype start = display.lastIndexOf(u'/', end - 1) + 1;
    item.name = end > 0 ? display.mid(start, end - start) : QString();
    item.modified = {};
    item.contentHash.clear();
    item.size = 0;
    if (folder)
        return;
    const QString time = entry.value(u"server_modified").toString();
    if (time != m_lastTimeText || time.isEmpty()) {
        m_lastTime = QDateTime::fromString(time, Qt::ISODate).toUTC();
        m_lastTimeText = time;
    }
    item.modified = m_lastTime;
    item.contentHash = entry.value(u"content_hash").toString();
    const QJsonValue size = entry.value(u"size");
    item.size = size.isDouble() ? size.toInteger(-1) : -1;
    if (item.size < 0)
        item.size = -1;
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
        const QString tag = entry.value(u".tag").toString();
        const bool folder = tag == QLatin1String("folder");
        if (!folder && tag != QLatin1String("file"))
            continue; // "deleted", or a kind this program does not know
        const QString display = entry.value(u"path_display").toString();
        const QList<QStringView> segments = QStringView(display).split(u'/', Qt::SkipEmptyParts);
        if (segments.isEmpty())
            continue;
        if (segments.size() > MaxDepth)
            return QString(TooDeep).arg(Shortened(display)).arg(MaxDepth);
        Node* node = nodeFor(display, segments, folder);
        if (!node)
            return QString(FileAndFolder).arg(Shortened(display));
        // A folder made earlier for an item listed before it keeps its place and its items.
        fill(node->item, entry, folder, display);
    }
    return {};
}

namespace {

// The path of the first `count` segments as the store displays it, each after one "/".
QString PathOf(const QString& display, const QList<QStringView>& segments, qsizetype count)
{
    const QStringView last = segments.at(count - 1);
    // The common case, a path without empty segments, is its own prefix.
    const QStringView prefix = QStringView(display).left(last.data() + last.size() - display.constData());
    if (prefix.startsWith(u'/') && !prefix.contains(u"//"))
        return prefix.toString();
    QString path;
    for (qsizetype i = 0; i < count; ++i) {
        path += u'/';
        path += segments.at(i);
    }
    return path;
}

} // namespace

DropboxListing::Node* DropboxListing::nodeFor(const QString& display, const QList<QStringView>& segments, bool folder)
{
    Node* parent = nullptr;
    qsizetype i = 0;
    // Items of the folder of the entry before start there; any other path is walked from the top.
    const qsizetype parentEnd = segments.size() > 1 ? segments.at(segments.size() - 2).data() +
                                                          segments.at(segments.size() - 2).size() - display.constData()
                                                    : 0;
    if (m_lastFolder && parentEnd > 0 && QStringView(display).left(parentEnd) == m_lastFolderPath) {
        parent = m_lastFolder;
        i = segments.size() - 1;
    }
    for (; i < segments.size(); ++i) {
        const bool isFolder = folder || i + 1 < segments.size();
        // Keyed by the parent and one name, so a lookup costs the name's length, not the path's. The
        // displayed names in lower case, not the store's `path_lower`: two items of one folder whose
        // names differ in case alone would land on one file on Windows.
        Node*& node = m_byParentAndName[{parent, segments.at(i).toString().toLower()}];
        if (!node) {
            m_nodes.push_back(std::make_unique<Node>());
            node = m_nodes.back().get();
            node->item.name = segments.at(i).toString();
            node->item.path = PathOf(display, segments, i + 1);
            node->item.folder = isFolder;
            (parent ? parent->children : m_top).push_back(node);
        } else if (node->item.folder != isFolder) {
            // A store that changed while it was listed, or one that lies: no file may hold items.
            return nullptr;
        }
        if (i + 2 == segments.size()) {
            m_lastFolder = node;
            m_lastFolderPath = display.left(parentEnd);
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
