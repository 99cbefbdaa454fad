#pragma once

#include <QString>

// The cloud window's own texts, as the user sees them.
namespace kfm::texts {

inline const QString IndexFileName = QStringLiteral("_KelvorFileStructure.idx");
// Beside the index: held by the one sync of the catalogue that runs.
inline const QString LockFileName = IndexFileName + QStringLiteral(".lock");
// The application folder's own entry, first in the working list and the index.
inline const QString StoreTopFolder = QStringLiteral("Kelvor");
inline const QString Dir = QStringLiteral("Dir");
inline const QString File = QStringLiteral("File");

// A store path as a line may show it: characters that are invisible or steer the text (a control, a
// right-to-left override that would turn the rest of the line around) are shown by their code.
inline QString Visible(const QString& path)
{
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            shown += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

// Entries of the store that are not fetched, one line each, named in the window and by kelvor-fwm.
inline const QString NotUsedHeading = QStringLiteral("These entries of the store are not fetched:");
inline QString NoPlainName(const QString& path)
{
    return Visible(path) + QStringLiteral(": the name is no plain file name");
}
inline QString NoWindowsName(const QString& path)
{
    return Visible(path) + QStringLiteral(": Windows cannot store a file of this name");
}
inline QString NoUsableTime(const QString& path)
{
    return Visible(path) + QStringLiteral(": the store names no usable time of change");
}
inline QString NoListedSize(const QString& path)
{
    return Visible(path) + QStringLiteral(": the store names no size");
}
inline QString NameOfTheIndex(const QString& path)
{
    return Visible(path) + QStringLiteral(": the catalogue's index file has this name");
}
inline QString NameOfTheLock(const QString& path)
{
    return Visible(path) + QStringLiteral(": the catalogue's lock file has this name");
}
// Two store folders of one name fill one folder on the PC; the first listed keeps it.
inline QString SameFolderOnPc(const QString& path, const QString& folder, const QString& first)
{
    return QStringLiteral("%1: its files would land in the folder %2 on the PC, which %3 fills already")
        .arg(Visible(path), Visible(folder), Visible(first));
}
// Two files of one folder whose names differ in case alone: one file on Windows.
inline QString SameFileOnPc(const QString& path, const QString& first)
{
    return QStringLiteral("%1: would land on the same file on the PC as %2").arg(Visible(path), Visible(first));
}
// One sync of a catalogue at a time: two would each name what the other put on the disk.
inline QString OtherSyncRunning(const QString& holder)
{
    return (holder.isEmpty() ? QStringLiteral("Another sync of this catalogue is running")
                             : QStringLiteral("Another sync of this catalogue is running (%1)").arg(holder)) +
           QStringLiteral("; nothing was fetched. Try again when it has ended.");
}
inline QString NoSyncLock(const QString& path, const QString& why)
{
    return QStringLiteral("The catalogue's lock file %1 cannot be taken (%2); nothing was fetched.").arg(path, why);
}
// The files of a Download All that a failed sign-in ended.
inline const QString NotTriedAfterSignIn = QStringLiteral("not tried, as the sign-in failed");
inline const QString FolderNotMade = QStringLiteral("its folder could not be made");
inline QString EntriesNotUsed(qsizetype n)
{
    return QStringLiteral("%1 entries of the store were not used").arg(n);
}
inline const QString WebFileList = QStringLiteral("Web File List");
inline const QString WebFileListWait = QStringLiteral("Web File List - PLEASE WAIT");
inline const QString WebFileListConnected = QStringLiteral("Web File List - CONNECTED");
inline const QString ConnectedToAccount = QStringLiteral("Connected to Kelvor's account");
inline const QString NotConnected = QStringLiteral("Not connected");
inline const QString ForgetSignInQuestion = QStringLiteral(
    "Forget the sign-in to the firmware store on this PC?\nThe next \"Web Update Files\" signs in anew.");
// The status bar's word on "Get Folder List" and "Disconnect DropBox".
inline const QString SignInKept = QStringLiteral("The sign-in to the firmware store is kept on this PC.");
inline QString SignInNotKept(const QString& why)
{
    return QStringLiteral("The store's tokens could not be kept: ") + why;
}
inline const QString SignInForgotten = QStringLiteral(
    "The sign-in to the firmware store on this PC is forgotten; the next \"Web Update Files\" signs in anew.");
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
inline const QString Cancel = QStringLiteral("Cancel");
// The tree's columns, and the mark of a file that "Download All..." fetches.
inline const QString ColumnName = QStringLiteral("Name");
inline const QString ColumnSize = QStringLiteral("Size");
inline const QString ColumnChanged = QStringLiteral("Changed in the store");
inline const QString ColumnFetch = QStringLiteral("To fetch");
inline const QString FetchNew = QStringLiteral("new");
inline const QString FetchChanged = QStringLiteral("changed");
inline const QString ToDownloadHeading = QStringLiteral("To download:");
// The line under the tree: what the running work does, or how the last one ended.
inline const QString Connecting = QStringLiteral("Connecting to the firmware store...");
inline QString SignInAwaited(const QString& until)
{
    return QStringLiteral("Waiting for the sign-in to the firmware store in the browser, until %1. If no browser "
                          "page opened, open this address in a browser:")
        .arg(until);
}
inline QString Downloading(const QString& file, int number, int count, int percent)
{
    return QStringLiteral("Downloading %1 (%2 of %3): %4%").arg(Visible(file)).arg(number).arg(count).arg(percent);
}
inline const QString Cancelling = QStringLiteral("Cancelling...");
inline const QString ConnectCancelled = QStringLiteral("Cancelled: the store was not listed.");
inline const QString DownloadCancelled =
    QStringLiteral("Cancelled: the files not downloaded are offered again next time.");
inline QString NotReached(const QString& why)
{
    return QStringLiteral("The firmware store could not be reached:\n") + why;
}
inline const QString NotDownloadedHeading = QStringLiteral("Not downloaded (offered again next time):");
inline QString NotTriedAfterCancel(int n)
{
    return n == 1 ? QStringLiteral("1 more file was not tried, as the download was cancelled.")
                  : QStringLiteral("%1 more files were not tried, as the download was cancelled.").arg(n);
}
inline const QString NoFilesDownloaded = QStringLiteral("No Files Downloaded");
inline QString FilesDownloaded(int n)
{
    return QString::number(n) + QStringLiteral(" Files Downloaded");
}

} // namespace kfm::texts
