#pragma once

#include "cloud/CloudContentHash.h"
#include "cloud/CloudStore.h"
#include "shell/FileWrite.h"

#include <QHash>
#include <QSet>

namespace kfm::test {

// A store held in memory: a tree built from paths, and each file's bytes. The store's HTTP side is
// tested against a real server in net/; this one shows what the comparison and the window make of a
// listing.
class FakeCloudStore final : public CloudStore
{
public:
    QList<CloudItem> tree;
    QHash<QString, QByteArray> bytes;  // by store path
    QSet<QString> failing;             // store paths whose download fails
    QStringList downloads;             // store paths asked for, in order
    QHash<QString, qint64> askedSizes; // by store path: the size the download was given

    void addFile(const QString& path, const QByteArray& content, const QDateTime& modified)
    {
        CloudItem* folder = nullptr;
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        QList<CloudItem>* level = &tree;
        QString at;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            at += u'/' + parts.at(i);
            folder = nullptr;
            for (CloudItem& item : *level)
                if (item.folder && item.name == parts.at(i))
                    folder = &item;
            if (!folder) {
                level->append(CloudItem{parts.at(i), true, at, {}, {}, 0, {}});
                folder = &level->last();
            }
            level = &folder->children;
        }
        level->append(
            CloudItem{parts.last(), false, path, modified, CloudContentHash::of(content), content.size(), {}});
        bytes.insert(path, content);
    }
    void touch(const QString& path, const QDateTime& modified)
    {
        std::function<void(QList<CloudItem>&)> visit = [&](QList<CloudItem>& items) {
            for (CloudItem& item : items) {
                if (item.path == path)
                    item.modified = modified;
                visit(item.children);
            }
        };
        visit(tree);
    }

    Expected<> connect(const Progress&) override { return {}; }
    Expected<QList<CloudItem>> list(const Progress&) override { return tree; }
    Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem& item, const QString& targetFile,
                                                const Progress& progress) override
    {
        downloads.append(item.path);
        askedSizes.insert(item.path, item.size);
        if (failing.contains(item.path) || !bytes.contains(item.path))
            return Unexpected(QStringLiteral("the connection broke"));
        // Block by block against the listed size, as the store reports it.
        const qint64 size = bytes.value(item.path).size();
        for (qint64 done = 0; progress.progress && done < size;) {
            done = qMin(done + 1024, size);
            progress.progress(done, item.size);
        }
        auto file = std::make_unique<StagedFile>(targetFile);
        if (!OpenForWhole(*file))
            return Unexpected(file->errorString());
        if (Expected<> written = WriteAll(*file, bytes.value(item.path)); !written)
            return Unexpected(std::move(written).error());
        return file;
    }
    void disconnect() override {}
    QString serviceName() const override { return QStringLiteral("Dropbox"); }
};

} // namespace kfm::test
