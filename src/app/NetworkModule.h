#pragma once

#include "NetServices.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace kfm {

// The network module, loaded by the first call of services(), from whichever thread makes it (a
// worker, as a rule); later calls get the same services or the same failure. It is never unloaded:
// the objects it made live on until the program ends.
class NetworkModule final
{
public:
    // Looks for the module file `fileName` in `folders`, in order.
    NetworkModule(QString fileName, QStringList folders);
    // The services linked into the program itself, where no module is built.
    explicit NetworkModule(NetServicesFunction linked);
    Q_DISABLE_COPY_MOVE(NetworkModule)

    // Null when the module could not be loaded; why() then says why, as a plain sentence.
    const NetServices* services();
    QString why();

    // Where a program in `programFolder` finds its module: beside it (a portable folder, a build tree),
    // then in `installedFolder` relative to it (the system install, where programs and libraries part).
    static QStringList Folders(const QString& programFolder, const QString& installedFolder);

private:
    void load();

    std::mutex m_mutex;
    bool m_tried = false;
    QString m_fileName;
    QStringList m_folders;
    NetServicesFunction m_linked = nullptr;
    const NetServices* m_services = nullptr;
    QString m_why;
};

} // namespace kfm
