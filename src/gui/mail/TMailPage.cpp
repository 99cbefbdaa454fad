#include "TMailPage.h"

#include "mail/MailDrives.h"
#include "mail/MailPage.h"
#include "mail/MailTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace kfm {

namespace {

template <typename W, typename... Args> W* named(const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Adds the system's file icons to the page's file list, which knows only names and paths.
class FileIconProxy final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole)
            return m_icons.icon(
                QFileInfo(QIdentityProxyModel::data(index, MailFileListModel::FilePathRole).toString()));
        return QIdentityProxyModel::data(index, role);
    }

private:
    QFileIconProvider m_icons;
};

} // namespace

TMailPage::TMailPage(MailPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("eMailPageContent"));
    auto* grid = new QGridLayout(this);

    AttachedFileLBL = named<QLabel>("AttachedFileLBL");
    AttachedFileLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(AttachedFileLBL, 0, 0, 1, 3);
    grid->addLayout(buildFolderColumn(), 1, 0, 5, 1);
    buildFileList();
    addChoiceColumn(*grid);
    grid->addWidget(CheckFileListBox, 1, 1, 5, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(4, 1);

    followFolderChoices();
    followPage();
    rebuildDrives();
    applyPage();
    // Built when first shown: the page may list a folder already.
    if (!m_page.files.folder().isEmpty())
        showListedFolder();
}

QLayout* TMailPage::buildFolderColumn()
{
    auto* folders = new QVBoxLayout;
    DriveComboBox = named<QComboBox>("DriveComboBox");
    DriveComboBox->setAccessibleName(QStringLiteral("Drive"));
    folders->addWidget(DriveComboBox);
    FolderLBL = named<QLabel>("FolderLBL");
    FolderLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FolderLBL->setWordWrap(true);
    // A long folder's name wraps within its column instead of widening it.
    FolderLBL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folders->addWidget(FolderLBL);
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirectoryListBox = named<QTreeView>("DirectoryListBox");
    DirectoryListBox->setModel(m_folders);
    DirectoryListBox->setHeaderHidden(true);
    // As wide as its deepest shown folder, so that the tree can scroll sideways to it.
    DirectoryListBox->header()->setStretchLastSection(false);
    DirectoryListBox->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    DirectoryListBox->setAccessibleName(QStringLiteral("Folder"));
    folders->addWidget(DirectoryListBox, 1);
    return folders;
}

void TMailPage::buildFileList()
{
    CheckFileListBox = named<QListView>("CheckFileListBox");
    auto* icons = new FileIconProxy(this);
    icons->setSourceModel(&m_page.files);
    CheckFileListBox->setModel(icons);
    CheckFileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CheckFileListBox->setAccessibleName(QStringLiteral("Files"));
}

void TMailPage::addChoiceColumn(QGridLayout& grid)
{
    grid.addWidget(buildFileTypeGroup(), 1, 2);
    grid.addWidget(buildRecipientGroup(), 2, 2);
    auto* noteLabel = named<QLabel>("Label1", texts::AddNoteToEMail);
    grid.addWidget(noteLabel, 3, 2);
    eMailNoteMemo = named<QPlainTextEdit>("eMailNoteMemo");
    noteLabel->setBuddy(eMailNoteMemo);
    StatusMemo = named<QPlainTextEdit>("StatusMemo");
    StatusMemo->setReadOnly(true);
    StatusMemo->setAccessibleName(texts::SendStatus);
    // Tab goes on to the next control; a note needs no tab characters.
    eMailNoteMemo->setTabChangesFocus(true);
    StatusMemo->setTabChangesFocus(true);
    // The server's replies go below the note, never over it: the note stays readable while a mail goes
    // out, and what the server said stays until the next send.
    grid.addWidget(eMailNoteMemo, 4, 2);
    StatusMemo->setMaximumHeight(StatusMemo->fontMetrics().lineSpacing() * 5 + 2 * StatusMemo->frameWidth() + 8);
    grid.addWidget(StatusMemo, 5, 2);
}

void TMailPage::followFolderChoices()
{
    // The model reads folders on a thread of its own: the listed folder's row exists only once the
    // folders above it are read.
    // Rows read into the folders above it, and the model's sorting of them afterwards, move the
    // listed folder down: scroll to it again until the user picks another.
    // Folders that other programs make move it too, also after the user chose it.
    const auto keepInView = [this] {
        if (!m_folderToSelect.isEmpty())
            selectInTree(m_folderToSelect);
    };
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, keepInView);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, keepInView);
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, keepInView, Qt::QueuedConnection);
    connect(DriveComboBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_drives.size())
            return;
        m_page.folderChosen(m_drives.at(index).root);
        showFolder(m_drives.at(index).root);
    });
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Rows the model reads in or sorts move the current row too: only the user's moves choose.
                if (m_applying || !current.isValid() || !DirectoryListBox->hasFocus())
                    return;
                m_folderToSelect = QDir::cleanPath(m_folders->filePath(current)); // the user's choice now
                m_page.folderChosen(m_folderToSelect);
            });
}

void TMailPage::followPage()
{
    connect(eMailNoteMemo, &QPlainTextEdit::textChanged, this,
            [this] { m_page.setNote(eMailNoteMemo->toPlainText()); });
    connect(&m_page, &MailPage::changed, this, &TMailPage::applyPage);
    connect(&m_page, &MailPage::statusLineAdded, StatusMemo, &QPlainTextEdit::appendPlainText);
    connect(&m_page.files, &QAbstractItemModel::modelReset, this, &TMailPage::showListedFolder);
    // Files that appear or go while the page is shown (a stick's report written, a file deleted).
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, &m_page.files, &MailFileListModel::refresh);
}

void TMailPage::showListedFolder()
{
    const QString folder = m_page.files.folder();
    FolderLBL->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    if (folder != m_folders->filePath(DirectoryListBox->currentIndex()))
        showFolder(folder);
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (!folder.isEmpty())
        m_watcher->addPath(folder);
}

QWidget* TMailPage::buildFileTypeGroup()
{
    auto* group = named<QGroupBox>("FileTypeCB", texts::FileTypeSelection);
    auto* column = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        FileTypeItems[i] = new QCheckBox(texts::FileTypeItems.at(i), group);
        FileTypeItems[i]->setObjectName(QStringLiteral("FileTypeCB%1").arg(i));
        column->addWidget(FileTypeItems[i]);
        connect(FileTypeItems[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (!m_applying)
                m_page.FileTypeCBCheckBoxClick(i, on);
        });
    }
    return group;
}

QWidget* TMailPage::buildRecipientGroup()
{
    auto* group = named<QGroupBox>("MailRecipientListCG", texts::MailRecipientList);
    auto* column = new QVBoxLayout(group);
    const QStringList items = m_page.recipientItems();
    for (int i = 0; i < 2; ++i) {
        MailRecipientItems[i] = new QCheckBox(items.at(i), group);
        MailRecipientItems[i]->setObjectName(QStringLiteral("MailRecipientListCG%1").arg(i));
        column->addWidget(MailRecipientItems[i]);
        connect(MailRecipientItems[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (!m_applying)
                m_page.MailRecipientListCGCheckBoxClick(i, on);
        });
    }
    return group;
}

void TMailPage::setStickRoots(const QStringList& stickRoots)
{
    m_stickRoots = stickRoots;
    rebuildDrives();
}

void TMailPage::rebuildDrives()
{
    m_drives = MailDriveList(m_stickRoots, QStorageInfo::mountedVolumes());
    DriveComboBox->clear();
    for (const MailDrive& drive : m_drives)
        DriveComboBox->addItem(drive.caption);
    DriveComboBox->setCurrentIndex(MailDriveOf(m_drives, m_page.files.folder()));
}

void TMailPage::pointAtDrive(const QString& root)
{
    rebuildDrives();
    showFolder(root);
}

void TMailPage::showFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (m_page.files.folder() != folder)
        m_page.setFolder(folder); // comes back here through the model's reset
    const int drive = MailDriveOf(m_drives, folder);
    DriveComboBox->setCurrentIndex(drive);
    const QString root = drive >= 0 ? m_drives.at(drive).root : folder;
    m_applying = true;
    DirectoryListBox->setRootIndex(m_folders->setRootPath(root));
    m_applying = false;
    selectInTree(folder);
}

void TMailPage::selectInTree(const QString& folder)
{
    m_folderToSelect = QDir::cleanPath(folder);
    const QModelIndex shown = m_folders->index(m_folderToSelect);
    m_applying = true;
    if (DirectoryListBox->currentIndex() != shown) {
        DirectoryListBox->setCurrentIndex(shown);
        DirectoryListBox->scrollTo(shown, QAbstractItemView::PositionAtCenter);
    } else {
        DirectoryListBox->scrollTo(shown, QAbstractItemView::EnsureVisible);
    }
    // A deep folder is indented past a narrow tree's edge, and the tree scrolls only to its column's
    // start: bring the folder's own name into view sideways.
    const QRect item = DirectoryListBox->visualRect(shown);
    const int indent = DirectoryListBox->indentation();
    if (item.isValid() && (item.left() < 0 || item.left() > DirectoryListBox->viewport()->width() - 2 * indent)) {
        QScrollBar* sideways = DirectoryListBox->horizontalScrollBar();
        sideways->setValue(sideways->value() + item.left() - indent);
    }
    m_applying = false;
}

void TMailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Scrolled while hidden, the tree had no height to scroll in; it has one once laid out.
    QTimer::singleShot(0, this, [this] {
        if (!m_folderToSelect.isEmpty())
            selectInTree(m_folderToSelect);
    });
}

void TMailPage::applyPage()
{
    m_applying = true;
    AttachedFileLBL->setText(texts::AttachedFileCaption + QStringLiteral(": ") + m_page.attachedFileData());
    for (int i = 0; i < 3; ++i)
        FileTypeItems[i]->setChecked(m_page.fileTypeTicked(i));
    for (int i = 0; i < 2; ++i)
        MailRecipientItems[i]->setChecked(m_page.recipientTicked(i));
    if (m_page.statusLines().isEmpty())
        StatusMemo->clear();
    StatusMemo->setVisible(m_page.statusMemoShown() || !m_page.statusLines().isEmpty());
    m_applying = false;
}

} // namespace kfm
