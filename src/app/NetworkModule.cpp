/*
 * Finds, loads and checks the network module once under the mutex, and remembers either its
 * services or the reason as a sentence. services() runs load() only on its first call, so a failed
 * load is never retried and why() keeps giving the same text. A module linked into the program
 * skips the file search and the build check.
 */
#include "NetworkModule.h"

#include "MainFrmTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kfm {

NetworkModule::NetworkModule(QString fileName, QStringList folders)
    : m_fileName(std::move(fileName)), m_folders(std::move(folders))
{}

NetworkModule::NetworkModule(NetServicesFunction linked) : m_linked(linked) {}

QStringList NetworkModule::Folders(const QString& programFolder, const QString& installedFolder)
{
    // For example, "/opt/app/bin" and "../lib/x" give "/opt/app/bin" then "/opt/app/lib/x",
    // because cleanPath folds the "..".
    return {QDir::cleanPath(programFolder), QDir::cleanPath(QDir(programFolder).filePath(installedFolder))};
}

const NetServices* NetworkModule::services()
{
    const std::lock_guard lock(m_mutex);
    if (!m_tried) {
        // Set before load(), so a load that fails is not attempted a second time.
        m_tried = true;
        load();
    }
    // Null after any failure; m_why then holds the sentence.
    return m_services;
}

QString NetworkModule::why()
{
    const std::lock_guard lock(m_mutex);
    return m_why;
}

void NetworkModule::load()
{
    // A linked entry point cannot fail to load, so m_why stays empty here.
    if (m_linked) {
        m_services = m_linked();
        return;
    }
    QString path;
    for (const QString& folder : std::as_const(m_folders)) {
        // The first folder that holds a regular file of that name wins; a directory with the same
        // name is passed over.
        if (const QString candidate = QDir(folder).filePath(m_fileName); QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    QStringList shownFolders;
    // Native separators are used only in the texts the user sees.
    for (const QString& folder : std::as_const(m_folders))
        shownFolders << QDir::toNativeSeparators(folder);
    if (path.isEmpty()) {
        m_why = texts::NetworkModuleMissing(m_fileName, shownFolders);
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(path);
    QLibrary library(path);
    if (!library.load()) {
        m_why = texts::NetworkModuleNotLoaded(shownPath, library.errorString());
        return;
    }
    const auto version = reinterpret_cast<NetModuleVersionFunction>(library.resolve(NetModuleVersionSymbol));
    const auto services = reinterpret_cast<NetServicesFunction>(library.resolve(NetServicesSymbol));
    // A file that lacks either entry point is some other library.
    if (!version || !services) {
        m_why = texts::NetworkModuleNotOurs(shownPath);
        // Unloaded on refusal, since nothing it made is kept.
        library.unload();
        return;
    }
    // Both sides pass objects of this build's classes to each other: a module of any other build is refused.
    if (const QByteArray its = version(); its != NetModuleBuild()) {
        m_why = texts::NetworkModuleOtherBuild(shownPath, QString::fromUtf8(its), QString::fromUtf8(NetModuleBuild()));
        library.unload();
        return;
    }
    // The library stays loaded when `library` goes: the services and what they make live on.
    m_services = services();
}

} // namespace kfm
