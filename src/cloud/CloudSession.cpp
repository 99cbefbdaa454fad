#include "CloudSession.h"

#include "CloudTexts.h"
#include "shell/Dialogs.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <utility>

namespace kfm {

namespace {

struct Fetch
{
    int entry = 0;
    CloudItem item;
    QString target;
};

// What a Download All tells the window's thread as it goes.
struct FetchReports
{
    std::function<void(int number, const QString& storePath)> starting;
    std::function<void(const QString& file, const QString& error)> ended; // no error: the file has its name
};

struct FetchOutcome
{
    QList<int> done;  // the working list's entries whose files have their names
    int notTried = 0; // files a cancel left untried
};

// The files "Download All..." fetches, in the working list's order.
QList<Fetch> DownloadPlan(const CloudFileSync& sync)
{
    QList<Fetch> plan;
    for (const int entry : sync.filesToDownload()) {
        const tFileDataDropBox& e = sync.FileIndxDataTemp().FileRecord.at(entry);
        CloudItem item;
        item.name = e.FileName;
        item.path = e.StorePath;
        item.contentHash = e.ContentHash;
        item.size = e.Size;
        plan.append({entry, item, sync.targetFile(entry)});
    }
    return plan;
}

// Makes the target's folder where it is missing; `folders` holds those made or found already, so that
// each folder is looked at once, not once per file.
bool FolderReady(const QString& target, QSet<QString>& folders)
{
    const QString folder = QFileInfo(target).path();
    if (folders.contains(folder))
        return true;
    QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir())
        return false;
    folders.insert(folder);
    return true;
}

// The worker's part of a Download All: fetches the plan's files one by one. Small files are flushed to
// the disk a batch at a time; each is reported once it has its name.
FetchOutcome FetchAll(CloudStore& store, const QList<Fetch>& plan, const CloudStore::Progress& progress,
                      const FetchReports& reports)
{
    FetchOutcome outcome;
    // A click after a sync that a failed sign-in ended is the user's new try.
    if (!store.signInFailure().isEmpty())
        store.beginSync();
    WholeFileBatch batch;
    QHash<QString, int> waiting; // a waiting file's name -> its entry
    const auto settle = [&] {
        for (const WholeFileBatch::Outcome& settled : batch.settle()) {
            if (const auto entry = waiting.constFind(settled.fileName);
                settled.error.isEmpty() && entry != waiting.cend())
                outcome.done.append(*entry);
            reports.ended(settled.fileName, settled.error);
        }
        waiting.clear();
    };
    QSet<QString> folders;
    bool signInFailed = false;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const Fetch& fetch = plan.at(i);
        // After a cancel the rest is counted, not named: the user knows why they did not come.
        if (progress.cancelled()) {
            outcome.notTried = int(plan.size() - i);
            break;
        }
        // Without a sign-in nothing more can come: the rest is named, not tried.
        if (signInFailed) {
            reports.ended(fetch.target, texts::NotTriedAfterSignIn);
            continue;
        }
        reports.starting(int(i + 1), fetch.item.path);
        if (!FolderReady(fetch.target, folders)) {
            reports.ended(fetch.target, texts::FolderNotMade);
            continue;
        }
        Expected<std::unique_ptr<StagedFile>> fetched = store.fetch(fetch.item, fetch.target, progress);
        // The store dropped a sign-in it no longer takes: the file is tried once more, which renews the
        // sign-in or signs in through the browser.
        if (!fetched && !store.connected() && store.signInFailure().isEmpty() && !progress.cancelled())
            fetched = store.fetch(fetch.item, fetch.target, progress);
        if (!fetched) {
            signInFailed = !store.signInFailure().isEmpty();
            reports.ended(fetch.target, fetched.error());
            continue;
        }
        batch.add(std::move(*fetched));
        waiting.insert(fetch.target, fetch.entry);
        if (batch.full())
            settle();
    }
    settle();
    return outcome;
}

} // namespace

CloudSession::CloudSession(Dialogs& dialogs, QString dataFolder, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_sync(std::move(dataFolder)), m_caption(texts::WebFileList),
      m_connLabel(texts::NotConnected), m_downloadCaption(texts::DownloadAll)
{}

void CloudSession::run(std::function<void()> work, std::function<void()> done)
{
    if (runOnWorker) {
        runOnWorker(std::move(work), std::move(done));
    } else {
        work();
        done();
    }
}

Expected<> CloudSession::lockCatalogue()
{
    QDir().mkpath(m_sync.dataFolder());
    switch (m_lock.tryLock()) {
    case ProcessLock::State::Held:
        return {};
    case ProcessLock::State::Taken:
        return Unexpected(texts::OtherSyncRunning(m_lock.holder()));
    case ProcessLock::State::Failed:
        break;
    }
    return Unexpected(texts::NoSyncLock(QDir::toNativeSeparators(m_lock.fileName()), m_lock.error()));
}

void CloudSession::DropBoxConnectGBClick()
{
    if (m_busy)
        return;
    emit showWindow();
    m_caption = texts::WebFileListWait;
    emit changed();
    if (!m_store) {
        m_lastError = QStringLiteral("no firmware store is configured");
        m_activity = texts::NotReached(m_lastError);
        emit changed();
        m_dialogs.error(m_activity);
        return;
    }
    if (const Expected<> locked = lockCatalogue(); !locked) {
        m_lastError = locked.error();
        m_caption = texts::WebFileList;
        emit changed();
        m_dialogs.error(locked.error());
        return;
    }
    if (const Expected<> loaded = m_sync.LoadIndex(); !loaded)
        m_dialogs.message(MsgKind::Warning,
                          loaded.error() + QStringLiteral(": every file of the store is offered again."));
    startWork(true);
    m_activity = texts::Connecting;
    emit changed();
    auto listing = std::make_shared<Expected<QList<CloudItem>>>();
    run(
        [store = m_store, listing, progress = workerProgress()] {
            // A sign-in the store refused while listing was dropped: connecting again renews it or
            // signs in through the browser, once, instead of failing on every later try.
            store->beginSync();
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (Expected<> connected = store->connect(progress); !connected)
                    *listing = Unexpected(std::move(connected).error());
                else
                    *listing = store->list(progress);
                if (*listing || store->connected() || !store->signInFailure().isEmpty())
                    break;
            }
        },
        [this, listing] { connected(*listing); });
}

void CloudSession::connected(const Expected<QList<CloudItem>>& listing)
{
    m_lastError = ErrorText(listing);
    if (!listing) {
        // Asked for, a cancel needs no message box; anything else is said where it cannot be missed.
        const bool cancelled = m_cancelAsked;
        endWork(cancelled ? texts::ConnectCancelled : texts::NotReached(listing.error()));
        m_caption = texts::WebFileList;
        forgetListing();
        emit changed();
        if (!cancelled)
            m_dialogs.error(m_activity);
        if (std::exchange(m_closeWhenDone, false))
            CloseGBClick();
        return;
    }
    endWork({});
    if (m_store->serviceName() == texts::StoreServiceName)
        m_connLabel = texts::ConnectedToAccount;
    m_caption = texts::WebFileListConnected;
    m_tree = *listing;
    ++m_treeGeneration;
    emit changed();
    m_sync.UpdateStrList(m_tree);
    if (!m_sync.unusable().isEmpty())
        m_dialogs.message(MsgKind::Warning, texts::NotUsedHeading + u'\n' + m_sync.unusable().join(u'\n'));
    m_sync.UpdateFileIndxRecordsTemp();
    count();
    if (std::exchange(m_closeWhenDone, false))
        CloseGBClick();
}

void CloudSession::forgetListing()
{
    m_tree.clear();
    ++m_treeGeneration;
    m_count = 0;
    m_toDownload.clear();
    m_downloadCaption = texts::FilesToDownload(0);
}

void CloudSession::count()
{
    m_caption = texts::WebFileList;
    m_count = m_sync.CountFilesToDownload();
    m_toDownload.clear();
    ++m_treeGeneration; // the tree marks what is to download
    for (const int entry : m_sync.filesToDownload()) {
        const tFileDataDropBox& e = m_sync.FileIndxDataTemp().FileRecord.at(entry);
        m_toDownload.insert(e.StorePath, e.LocalIndx == 0);
    }
    m_downloadCaption = texts::FilesToDownload(m_count);
    emit changed();
}

void CloudSession::DownloadAllGBClick()
{
    if (!downloadEnabled() || !m_store)
        return;
    startWork(true);
    m_progressVisible = true;
    m_fetched.clear();
    m_failures.clear();
    m_activity.clear();

    const QList<Fetch> plan = DownloadPlan(m_sync);
    m_fileCount = int(plan.size());
    emit changed();
    FetchReports reports;
    reports.starting = [this](int number, const QString& storePath) {
        QMetaObject::invokeMethod(this, [this, number, storePath] { showFile(number, storePath); });
    };
    reports.ended = [this](const QString& file, const QString& error) {
        QMetaObject::invokeMethod(this, [this, file, error] {
            if (error.isEmpty())
                m_fetched.append(file);
            else
                m_failures.append(QDir::toNativeSeparators(file) + QStringLiteral(": ") + error);
            emit fileDone(file, error);
        });
    };
    auto outcome = std::make_shared<FetchOutcome>();
    run([store = m_store, plan, reports, outcome, progress = workerProgress()] {
            *outcome = FetchAll(*store, plan, progress, reports);
        },
        [this, outcome] { downloaded(outcome->done, outcome->notTried); });
}

void CloudSession::downloaded(const QList<int>& done, int notTried)
{
    for (const int entry : done)
        m_sync.markDownloaded(entry);
    endWork(m_cancelAsked ? texts::DownloadCancelled : QString());
    QString text = texts::NoFilesDownloaded;
    if (!done.isEmpty()) {
        m_progressVisible = false;
        text = texts::FilesDownloaded(static_cast<int>(done.size()));
    }
    emit changed();
    if (!m_failures.isEmpty())
        text += QStringLiteral("\n\n") + texts::NotDownloadedHeading + u'\n' + m_failures.join(u'\n');
    if (notTried > 0)
        text += u'\n' + texts::NotTriedAfterCancel(notTried);
    m_dialogs.inform(text);
    count();
    if (const Expected<> written = m_sync.WriteIndxFile(); !written)
        m_dialogs.error(QStringLiteral("The index file could not be written: ") + written.error());
    m_sync.RemoveSaveLeftovers();
    if (std::exchange(m_closeWhenDone, false))
        CloseGBClick();
}

void CloudSession::GetFolderListGBClick()
{
    if (!folderListEnabled())
        return;
    startWork(false);
    emit changed();
    auto saved = std::make_shared<Expected<>>();
    // The system's secret store may spin an event loop of its own: on the worker, as every store call.
    run([store = m_store, saved] { *saved = store->saveTokens(); },
        [this, saved] {
            endWork({});
            emit changed();
            if (*saved)
                emit statusText(texts::SignInKept);
            else
                m_dialogs.error(texts::SignInNotKept(saved->error()));
            if (std::exchange(m_closeWhenDone, false))
                CloseGBClick();
        });
}

void CloudSession::DisconnectDropBoxGBClick()
{
    if (!disconnectEnabled())
        return;
    if (m_dialogs.message(MsgKind::Confirmation, texts::ForgetSignInQuestion, Yes | No, No) != Yes)
        return;
    startWork(false);
    emit changed();
    // The system's secret store may take its time to answer: not on the window's thread.
    run([store = m_store] { store->forgetSignIn(); },
        [this] {
            endWork({});
            m_connLabel = texts::NotConnected;
            emit changed();
            emit statusText(texts::SignInForgotten);
            if (std::exchange(m_closeWhenDone, false))
                CloseGBClick();
        });
}

void CloudSession::CloseGBClick()
{
    if (m_busy)
        return;
    // Released with the window: a later Download All follows a new listing, made under the lock again.
    m_lock.unlock();
    m_count = 0;
    m_activity.clear();
    if (m_store)
        m_store->disconnect();
    m_connLabel = texts::NotConnected;
    emit changed();
    emit closed();
}

} // namespace kfm
