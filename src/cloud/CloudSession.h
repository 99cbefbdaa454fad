#pragma once

#include "CloudFileSync.h"
#include "CloudStore.h"
#include "shell/ProcessLock.h"

#include <QHash>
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
    // The store is for one thread at a time: its tokens are kept only while no other work runs on it.
    bool folderListEnabled() const { return !m_busy && m_store; }
    bool busy() const { return m_busy; }
    // A connection (with its sign-in) or a Download All runs, and no cancel was asked for yet.
    bool cancelEnabled() const { return m_busy && m_cancellable && !m_cancelAsked; }
    // What the running work does (the file and its percentage, the sign-in awaited), or how the last
    // one ended when it ended early; empty otherwise.
    QString activity() const { return m_activity; }
    // Where the awaited sign-in is to be done, for the user to open by hand; empty when none is awaited.
    QUrl signInAddress() const { return m_signInAddress; }
    bool progressVisible() const { return m_progressVisible; }
    const QList<CloudItem>& tree() const { return m_tree; }
    // The files "Download All..." fetches, by store path: true for one never fetched, false for a change.
    const QHash<QString, bool>& toDownload() const { return m_toDownload; }
    // Counts the listings and counts taken, so a view rebuilds its tree only when one came.
    int treeGeneration() const { return m_treeGeneration; }
    // Why the last connection failed; empty after one that worked.
    QString lastError() const { return m_lastError; }
    const CloudFileSync& sync() const { return m_sync; }
    // After the last Download All: the files fetched, and the reasons of those that were not.
    const QStringList& fetched() const { return m_fetched; }
    const QStringList& failures() const { return m_failures; }

    // Takes the catalogue's lock, or finds it held already; else why not (another sync runs).
    // DropBoxConnectGBClick() takes it first of all.
    Expected<> lockCatalogue();

    void DropBoxConnectGBClick();
    void DownloadAllGBClick();
    // Keeps the store's current sign-in on this PC at once, on the worker, as no other work runs.
    void GetFolderListGBClick();
    // Forgets the stored sign-in, after the user confirmed it: the next connection signs in anew.
    void DisconnectDropBoxGBClick();
    void CloseGBClick();
    // Ends the running connection or Download All early: a partial file is removed, and every file not
    // fetched is offered again.
    void CancelGBClick();
    // The window's close box: closes at once, or cancels the running work and closes when it has ended.
    void CloseBoxClick();
    // Asks the store's running call to end, for the program's end; a call after it ends at once.
    void cancel();

signals:
    void changed();
    void showWindow();
    void progress(qint64 done, qint64 total);
    // A file was fetched (its local name), or not (with why).
    void fileDone(const QString& file, const QString& error);
    // How a command of the ribbon's cloud page ended, for the main window's status bar.
    void statusText(const QString& text);
    // The window closed: the main window shows its "Tools" ribbon page and re-reads the active page.
    void closed();

private:
    void run(std::function<void()> work, std::function<void()> done);
    // Marks the session busy for work that `cancellable` or not, with a cancel of its own.
    void startWork(bool cancellable);
    // The work has ended: what it showed meanwhile goes, and a close the user asked for follows.
    void endWork(const QString& activity);
    void connected(const Expected<QList<CloudItem>>& listing);
    // A failed connection leaves no listing of an earlier one to download from.
    void forgetListing();
    void downloaded(const QList<int>& done, int notTried);
    void count();
    CloudStore::Progress workerProgress();
    void showProgress(qint64 done, qint64 total);
    void showSignIn(const QUrl& address, int seconds);
    void showFile(int number, const QString& storePath);

    Dialogs& m_dialogs;
    // The running work's own: a cancel never reaches work that starts after it.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    bool m_ending = false;
    bool m_cancellable = false;
    bool m_cancelAsked = false;
    bool m_closeWhenDone = false;
    QString m_activity;
    QUrl m_signInAddress;
    QString m_file; // the store path of the file being fetched
    int m_fileNumber = 0;
    int m_fileCount = 0;
    int m_percent = -1;
    CloudFileSync m_sync;
    ProcessLock m_lock{m_sync.lockPath()};
    std::shared_ptr<CloudStore> m_store;
    QList<CloudItem> m_tree;
    QHash<QString, bool> m_toDownload;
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
