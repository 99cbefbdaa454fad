// Comparing a large store listing with its index: what "Web Update Files" does after the listing.

#include "CloudCompareBench.h"

#include "cloud/CloudFileSync.h"
#include "cloud/CloudIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace kfm {

// Builds a store tree of 100 folders, marks every working-list record downloaded and writes that
// index, gives each file an empty local copy, then dates one file in ten a day later, so the timed
// comparison has real changes to find.
CloudCompareFigure BenchCloudCompare(int files)
{
    // 100 folders of files/100 files each, all fetched before, one in ten changed since.
    const QDateTime base(QDate(2026, 11, 30), QTime(8, 0), Qt::UTC); // the store gives UTC times
    QList<CloudItem> tree;
    // With fewer than 100 files each folder still gets one file, so 50 gives 100 files; 10000
    // gives 100 per folder.
    const int perFolder = std::max(1, files / 100);
    for (int f = 0; f < 100; ++f) {
        CloudItem folder{
            QStringLiteral("Folder%1_mf").arg(f), true, QStringLiteral("/Folder%1_mf").arg(f), {}, {}, 0, {}};
        for (int i = 0; i < perFolder; ++i)
            folder.children.append(CloudItem{QStringLiteral("firmware%1.kfwf").arg(i),
                                             false,
                                             folder.path + QStringLiteral("/firmware%1.kfwf").arg(i),
                                             base.addSecs(i),
                                             QStringLiteral("hash"),
                                             1,
                                             {}});
        tree.append(folder);
    }
    QTemporaryDir dir;
    CloudFileSync fetched(dir.path());
    fetched.UpdateStrList(tree);
    for (int i = 0; i < fetched.FileIndxDataTemp().FileRecord.size(); ++i)
        fetched.markDownloaded(i);
    std::ignore = fetched.WriteIndxFile(); // unwritten, it shows: every file counts as to fetch
    for (const CloudItem& folder : tree) {
        QDir(dir.path()).mkdir(folder.name);
        for (const CloudItem& file : folder.children)
            QFile(dir.filePath(folder.name + u'/' + file.name)).open(QIODevice::WriteOnly);
    }
    // Indices 0, 10 to 90 of each folder change: 10 per folder, 1000 of 10,000 files.
    for (CloudItem& folder : tree)
        for (int i = 0; i < folder.children.size(); i += 10)
            folder.children[i].modified = folder.children[i].modified.addDays(1);

    QList<double> times;
    QList<double> loads;
    int count = 0;
    CloudFileSync sync(dir.path());
    // One sync object serves every run, so each run starts from the last one's state and count
    // keeps the final run's figure; with 21 sorted times the median is index 10.
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer load;
        load.start();
        std::ignore = sync.LoadIndex(); // as above
        loads.append(load.nsecsElapsed() / 1e6);
        QElapsedTimer timer;
        timer.start();
        sync.UpdateStrList(tree);
        sync.UpdateFileIndxRecordsTemp();
        count = sync.CountFilesToDownload();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(loads.begin(), loads.end());
    // indexEntries counts the loaded index, not the working list.
    return {times.at(times.size() / 2), loads.at(loads.size() / 2), count,
            static_cast<int>(sync.FileIndxData().FileRecord.size())};
}

} // namespace kfm
