#pragma once

#include "CloudFileSync.h"
#include "CloudStore.h"
#include "shell/ProcessLock.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace kfm {

class Dialogs;

// The "Web File List" window's state and commands: connect and list, compare with the index, download
// what changed, close. The store's calls run through `runOnWorker` (the window's worker thread; in
// place when empty) and their results come back on this object's thread. From its first connection
// until it closes, the session holds the catalogue's lock, so that no other sync (another window,
// kelvor-fwm) changes the files or the index between its listing and its index.
class CloudSession final : public QObject
{
    Q_OBJECT

public:
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;

    CloudSession(Dialogs& dialogs, QString dataFolder, QObject* parent = nullptr);

    void setStore(std::shared_ptr<CloudStore> store) { m_store = std::move(store); }
    Runner runOnWorker;

    QString caption() const { return m_caption; }
    QString connLabel() const { return m_connLabel; }
    QString downloadCaption() const { return m_downloadCaption; }
    bool downloadEnabled() const { return !m_busy && m_count > 0; }
    bool connectEnabled() const { return !m_busy; }
    bool disconnectEnabled() const { return !m_busy && m_store; }
    bool busy() const { return m_busy; }
    bool progressVisible() const { return m_progressVisible; }
    const QList<CloudItem>& tree() const { return m_tree; }
    // Counts the listings taken, so a view rebuilds its tree only when a new one came.
    int treeGeneration() const { return m_treeGeneration; }
    // Why the last connection failed; empty after one that worked.
    QString lastError() const { return m_lastError; }
    const CloudFileSync& sync() const { return m_sync; }
    // After the last Download All: the files fetched, and the reasons of those that were not.
    const QStringList& fetched() const { return m_fetched; }
    const QStringList& failures() const { return m_failures; }

    // Takes the catalogue's lock, or finds it held already; empty text then, else why not (another sync
    // runs). DropBoxConnectGBClick() takes it first of all.
    QString lockCatalogue();

    void DropBoxConnectGBClick();
    void DownloadAllGBClick();
    void GetFolderListGBClick();
    // Forgets the stored sign-in, after the user confirmed it: the next connection signs in anew.
    void DisconnectDropBoxGBClick();
    void CloseGBClick();
    // Asks the store's running call to end, for the program's end; a call after it ends at once.
    void cancel() { m_cancelled->store(true); }

signals:
    void changed();
    void showWindow();
    void progress(qint64 done, qint64 total);
    // A file was fetched (its local name), or not (with why).
    void fileDone(const QString& file, const QString& error);
    // The window closed: the main window shows its "Tools" ribbon page and re-reads the active page.
    void closed();

private:
    void run(std::function<void()> work, std::function<void()> done);
    void connected(const QString& error, const QList<CloudItem>& tree);
    void downloaded(const QList<int>& done);
    void count();
    CloudStore::Progress workerProgress();

    Dialogs& m_dialogs;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    CloudFileSync m_sync;
    ProcessLock m_lock{m_sync.lockPath()};
    std::shared_ptr<CloudStore> m_store;
    QList<CloudItem> m_tree;
    QString m_caption;
    QString m_connLabel;
    QString m_downloadCaption;
    QStringList m_fetched;
    QStringList m_failures;
    QString m_lastError;
    int m_count = 0;
    int m_treeGeneration = 0;
    bool m_busy = false;
    bool m_progressVisible = false;
};

} // namespace kfm
