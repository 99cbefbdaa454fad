#pragma once

#include "shell/Expected.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kfm {

class StagedFile;

// One item of the store's folder tree.
struct CloudItem
{
    QString name;
    bool folder = false;
    QString path;              // the store's path of the item, as the store displays it ("/Kelvor140_mf/app.kfwf")
    QDateTime modified;        // files: the store's modification time; invalid for folders
    QString contentHash;       // files: the store's content hash (hex), empty for folders
    qint64 size = 0;           // files: the listed size in bytes; -1 when the store named none
    QList<CloudItem> children; // folders: their items, in the store's listing order
};

// The firmware store, as the cloud window and kelvor-fwm use it. Implemented for the store's HTTP API
// in src/net; every call blocks its (worker) thread.
class CloudStore
{
public:
    struct Progress
    {
        std::function<void(qint64 done, qint64 total)> progress; // may be empty
        std::function<bool()> cancelled;                         // may be empty
        // A sign-in waits for the user in the browser at `address`, for `seconds` at most; called again
        // with an empty address when the wait has ended. May be empty.
        std::function<void(const QUrl& address, int seconds)> signInAwaited;
    };

    virtual ~CloudStore() = default;

    // Makes sure there is a valid access token: a stored one, renewed from the refresh token when it has
    // expired, or a new authorisation through the browser; else why not.
    virtual Expected<> connect(const Progress& progress) = 0;
    // The whole application folder, recursively; items of a folder in the store's order; else why not.
    virtual Expected<QList<CloudItem>> list(const Progress& progress) = 0;
    // Fetches one file into a temporary file beside `targetFile` (made with its folder where that is
    // missing) and checks it: the transfer stops at the first byte past `item.size`, a body of another
    // size is refused, and the content hash must match the store's answer and `item.contentHash` (when
    // not empty). Hands back the checked file, written but neither flushed nor named: its caller gives
    // it the target's name, alone (download()) or with others (a WholeFileBatch). On failure, why; the
    // temporary file is gone and nothing changed under the target's name.
    virtual Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem& item, const QString& targetFile,
                                                        const Progress& progress) = 0;
    // fetch(), and the checked file takes the target's name once it is on the disk: whole or not at all.
    Expected<> download(const CloudItem& item, const QString& targetFile, const Progress& progress);
    // Stores the current tokens at once: done, or done already when there are none yet; else why not.
    virtual Expected<> saveTokens() { return {}; }
    // Forgets the connection (not the stored tokens).
    virtual void disconnect() = 0;
    // Forgets the sign-in, in memory and where it is stored: the next connect renews from the
    // deployment's refresh token or signs in through the browser.
    virtual void forgetSignIn() {}
    // False once the store refused the sign-in it held (and it was dropped): a new connect asks anew.
    virtual bool connected() const { return true; }
    // Starts a sync: until the next one the store signs in through the browser once at most, and a sign-in
    // that was refused, denied or not finished in time ends the sync: every later call of it fails at
    // once, without the browser, and signInFailure() says why.
    virtual void beginSync() {}
    // Why the sign-in of this sync failed; empty while none did.
    virtual QString signInFailure() const { return {}; }
    // The store's service name ("Dropbox" for the store the program speaks to).
    virtual QString serviceName() const = 0;
};

} // namespace kfm
