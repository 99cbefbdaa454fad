// The store's listing as the Web File List takes it in: pages of JSON (the input split at NUL bytes)
// read by DropboxListing as DropboxStore::list reads them, the tree built and walked into the working
// list. Whatever the pages say, nothing crashes or recurses without bound; every name in the working
// list is a plain name, every file lands under the data folder and no two on one path or on a folder
// of the other; and the index written for the list reads back with every entry as it was, so that
// nothing is fetched again on the next run.

#include "FuzzCheck.h"
#include "cloud/CloudFileSync.h"
#include "cloud/CloudIndex.h"
#include "cloud/CloudTexts.h"
#include "net/DropboxListing.h"
#include "setup/TextCodec.h"

#include <QDir>
#include <QSet>

#include <vector>

using namespace kfm;
using namespace kfm::fuzz;

namespace {

const QString DataFolder = QStringLiteral("/fuzz/catalogue");

// Every item's depth, without recursion.
void CheckDepth(const QList<CloudItem>& top)
{
    std::vector<std::pair<const QList<CloudItem>*, int>> pending{{&top, 1}};
    while (!pending.empty()) {
        const auto [items, depth] = pending.back();
        pending.pop_back();
        FUZZ_CHECK(items->isEmpty() || depth <= DropboxListing::MaxDepth);
        for (const CloudItem& item : *items) {
            FUZZ_CHECK(item.folder || item.children.isEmpty());
            pending.push_back({&item.children, depth + 1});
        }
    }
}

void CheckWorkingList(const CloudFileSync& sync)
{
    const QList<tFileDataDropBox>& records = sync.FileIndxDataTemp().FileRecord;
    FUZZ_CHECK(records.size() >= 2);
    FUZZ_CHECK(records.first().DirFile == texts::Dir && records.first().FileName == texts::StoreTopFolder);
    FUZZ_CHECK(records.last().DirFile.isEmpty() && records.last().FileName.isEmpty());
    QSet<QString> files;   // lower case: one path on Windows
    QSet<QString> folders; // the data folder's folders that receive files
    for (int i = 1; i + 1 < records.size(); ++i) {
        const tFileDataDropBox& entry = records.at(i);
        FUZZ_CHECK(CloudFileSync::PlainName(entry.FileName));
        if (entry.DirFile == texts::Dir)
            continue;
        FUZZ_CHECK(entry.DirFile == texts::File);
        FUZZ_CHECK(entry.Folder.isEmpty() || CloudFileSync::PlainName(entry.Folder));
        FUZZ_CHECK(entry.Size >= 0);
        const QString target = sync.targetFile(i);
        FUZZ_CHECK(target.startsWith(DataFolder + u'/'));
        FUZZ_CHECK(QDir::cleanPath(target) == target);
        FUZZ_CHECK(target.compare(sync.indexPath(), Qt::CaseInsensitive) != 0);
        const QString lower = target.toLower();
        FUZZ_CHECK(!files.contains(lower));
        files.insert(lower);
        if (!entry.Folder.isEmpty())
            folders.insert(QDir(DataFolder).filePath(entry.Folder).toLower());
    }
    for (const QString& folder : std::as_const(folders))
        FUZZ_CHECK(!files.contains(folder));
}

// The index of the working list, as written and read back by the next run.
void CheckIndexRoundTrip(const tFileIndxData& working)
{
    TextEncoding encoding = TextEncoding::Ansi1252;
    QStringList lines = DecodeText(CloudIndex::IndexBytes(working), encoding).split(QStringLiteral("\r\n"));
    FUZZ_CHECK(!lines.isEmpty() && lines.last().isEmpty());
    lines.removeLast();
    const Expected<tFileIndxData> parsed = CloudIndex::ParseFileIndxData(lines);
    FUZZ_CHECK(parsed.has_value());
    const tFileIndxData& back = *parsed;
    // The closing entry reads as none.
    FUZZ_CHECK(back.FileRecord.size() == working.FileRecord.size() - 1);
    for (qsizetype i = 0; i < back.FileRecord.size(); ++i) {
        const tFileDataDropBox& was = working.FileRecord.at(i);
        const tFileDataDropBox& read = back.FileRecord.at(i);
        FUZZ_CHECK(read.DirFile == was.DirFile && read.FileName == was.FileName && read.Folder == was.Folder);
        FUZZ_CHECK(CloudIndex::SameMillisecond(read.RemoteIndx, was.RemoteIndx));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DropboxListing listing;
    for (const QByteArray& page : Bytes(data, size).split('\0')) {
        QString next;
        if (!listing.addPage(page, next).isEmpty()) {
            FUZZ_CHECK(next.isEmpty());
            return 0; // a refused listing hands nothing on
        }
        if (next.isEmpty())
            break;
    }
    // The tree so far, also of a listing that says "more": what is in it must be sound too.
    const QList<CloudItem> tree = listing.tree();
    CheckDepth(tree);
    CloudFileSync sync(DataFolder);
    sync.UpdateStrList(tree);
    CheckWorkingList(sync);
    CheckIndexRoundTrip(sync.FileIndxDataTemp());
    return 0;
}
