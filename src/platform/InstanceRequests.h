#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kfm {

// How a second start hands a file to open to the instance that runs: it puts a request file into a
// folder of the user's own (the single-instance lock's), and the running instance takes it from
// there. Qt Core only: the window loads no network library for it.
class InstanceRequests final : public QObject
{
    Q_OBJECT

public:
    // The running instance: watches `folder` from now on and takes every request it finds.
    explicit InstanceRequests(const QString& name, const QString& folder = {}, QObject* parent = nullptr);

    // A second start: asks the running instance to open `file` and waits up to `waitMs` for it to
    // take the request. False when it did not (it is still starting, or hangs): the request is gone
    // then, and nothing will open the file later.
    static bool Send(const QString& name, const QString& file, int waitMs, const QString& folder = {});

    // The files asked for so far and not yet taken by takeFiles().
    QStringList takeFiles();

signals:
    // A request came in; takeFiles() gives the files.
    void requested();

private:
    void collect();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QStringList m_files;
};

} // namespace kfm
