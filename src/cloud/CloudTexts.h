#pragma once

#include <QString>

// The cloud window's own texts, as the user sees them.
namespace kfm::texts {

inline const QString IndexFileName = QStringLiteral("_KelvorFileStructure.idx");
// The application folder's own entry, first in the working list and the index.
inline const QString StoreTopFolder = QStringLiteral("Kelvor");
inline const QString Dir = QStringLiteral("Dir");
inline const QString File = QStringLiteral("File");

inline const QString WebFileList = QStringLiteral("Web File List");
inline const QString WebFileListWait = QStringLiteral("Web File List - PLEASE WAIT");
inline const QString WebFileListConnected = QStringLiteral("Web File List - CONNECTED");
inline const QString ConnectedToAccount = QStringLiteral("Connected to Kelvor's account");
inline const QString NotConnected = QStringLiteral("Not connected");
inline const QString StoreServiceName = QStringLiteral("Dropbox");
inline const QString Close = QStringLiteral("Close");
inline const QString DownloadAll = QStringLiteral("Download All...");
inline const QString NoFilesToDownload = QStringLiteral("No Files to Download");
inline const QString OneFileToDownload = QStringLiteral("1 File to Download");
inline QString FilesToDownload(int n)
{
    return n == 0   ? NoFilesToDownload
           : n == 1 ? OneFileToDownload
                    : QString::number(n) + QStringLiteral(" Files to Download");
}
inline const QString NoFilesDownloaded = QStringLiteral("No Files Downloaded");
inline QString FilesDownloaded(int n)
{
    return QString::number(n) + QStringLiteral(" Files Downloaded");
}

} // namespace kfm::texts
