#pragma once

#include "mail/MailDrives.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFileSystemWatcher;
class QGridLayout;
class QLabel;
class QLayout;
class QListView;
class QPlainTextEdit;
class QTreeView;

namespace kfm {

class MailPage;

// The eMail Files page: drive list, folder tree, the file list with its check boxes, the file-type
// and recipient groups, the note and, below it, the status memo of a send. It shows the page logic's
// state and forwards every event to it.
class TMailPage final : public QWidget
{
    Q_OBJECT

public:
    explicit TMailPage(MailPage& page, QWidget* parent = nullptr);

    // Points the drive list at the volume of `root` and shows that folder, as the stick detection asks.
    void pointAtDrive(const QString& root);
    // Re-reads the mounted volumes; `stickRoots` come first.
    void setStickRoots(const QStringList& stickRoots);

    QLabel* AttachedFileLBL = nullptr;
    QComboBox* DriveComboBox = nullptr;
    // The listed folder's path, which the drive box and a scrolled tree do not tell.
    QLabel* FolderLBL = nullptr;
    QTreeView* DirectoryListBox = nullptr;
    QListView* CheckFileListBox = nullptr;
    QCheckBox* FileTypeItems[3] = {};
    QCheckBox* MailRecipientItems[2] = {};
    QPlainTextEdit* eMailNoteMemo = nullptr;
    QPlainTextEdit* StatusMemo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The drive list over the folder tree, at the page's left.
    QLayout* buildFolderColumn();
    void buildFileList();
    // The file-type and recipient groups, the note and the status memo, at the page's right.
    void addChoiceColumn(QGridLayout& grid);
    QWidget* buildFileTypeGroup();
    QWidget* buildRecipientGroup();
    // Keeps the tree on the listed folder and passes the user's choice of drive or folder to the page.
    void followFolderChoices();
    // Shows what the page says and passes the note to it; watches the listed folder.
    void followPage();
    // Shows the folder the page lists and watches it.
    void showListedFolder();
    void rebuildDrives();
    void showFolder(const QString& folder);
    // Makes `folder` the tree's current row and scrolls to it, once the tree has read its way there.
    void selectInTree(const QString& folder);
    void applyPage();

    MailPage& m_page;
    QFileSystemModel* m_folders = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QStringList m_stickRoots;
    QList<MailDrive> m_drives;
    QString m_folderToSelect; // kept in view while the tree reads the folders above it
    bool m_applying = false;
};

} // namespace kfm
