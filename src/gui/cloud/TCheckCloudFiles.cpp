#include "TCheckCloudFiles.h"

#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace kfm {

namespace {

constexpr int ClientWidth = 465;
constexpr int ClientHeight = 338;
constexpr int TreeWidth = 365;
constexpr int ProgressHeight = 19;
enum Column { ColName, ColSize, ColChanged, ColFetch, ColumnCount };

} // namespace

TCheckCloudFiles::TCheckCloudFiles(CloudSession& session, QWidget* parent)
    // A tool window that stays on top, with a fixed frame. Its close box, like Esc, cancels running work
    // first, so a download is never left running behind a closed window.
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_session(session)
{
    setObjectName(QStringLiteral("TCheckCloudFiles"));
    setWindowTitle(texts::WebFileList);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 0);
    buildTree(*grid);
    buildButtons(*grid);
    buildStatusLines(*grid);
    followSession();
    applySession();
    // The original's client area, or what larger fonts need.
    setFixedSize(QSize(ClientWidth, ClientHeight).expandedTo(minimumSizeHint()));
}

void TCheckCloudFiles::buildTree(QGridLayout& grid)
{
    FilesTV = new QTreeWidget(this);
    FilesTV->setObjectName(QStringLiteral("FilesTV"));
    FilesTV->setColumnCount(ColumnCount);
    FilesTV->setHeaderLabels({texts::ColumnName, texts::ColumnSize, texts::ColumnChanged, texts::ColumnFetch});
    FilesTV->setIndentation(19);
    FilesTV->setMinimumWidth(TreeWidth);
    FilesTV->setAccessibleName(QStringLiteral("Files"));
    grid.addWidget(FilesTV, 0, 0, 4, 1);
}

void TCheckCloudFiles::buildButtons(QGridLayout& grid)
{
    CloseGB = new QPushButton(texts::Close, this);
    CloseGB->setObjectName(QStringLiteral("CloseGB"));
    grid.addWidget(CloseGB, 0, 1);
    DownloadAllGB = new QPushButton(texts::DownloadAll, this);
    DownloadAllGB->setObjectName(QStringLiteral("DownloadAllGB"));
    DownloadAllGB->setEnabled(false);
    grid.addWidget(DownloadAllGB, 1, 1);
    // Always there, enabled while work runs: the buttons keep their places.
    CancelGB = new QPushButton(texts::Cancel, this);
    CancelGB->setObjectName(QStringLiteral("CancelGB"));
    CancelGB->setAccessibleName(texts::Cancel);
    CancelGB->setEnabled(false);
    grid.addWidget(CancelGB, 2, 1);
    // As wide as the download button's longest caption, so that no button changes its width with the state.
    int widest = 0;
    for (const QString& caption :
         {texts::DownloadAll, texts::FilesToDownload(0), texts::FilesToDownload(1), texts::FilesToDownload(99999)}) {
        DownloadAllGB->setText(caption);
        widest = std::max(widest, DownloadAllGB->sizeHint().width());
    }
    DownloadAllGB->setText(texts::DownloadAll);
    for (QPushButton* button : {CloseGB, DownloadAllGB, CancelGB})
        button->setMinimumWidth(widest);
    grid.setRowStretch(3, 1);
}

void TCheckCloudFiles::buildStatusLines(QGridLayout& grid)
{
    ActivityLBL = new QLabel(this);
    ActivityLBL->setObjectName(QStringLiteral("ActivityLBL"));
    ActivityLBL->setAccessibleName(QStringLiteral("Activity"));
    ActivityLBL->setWordWrap(true);
    ActivityLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid.addWidget(ActivityLBL, 4, 0, 1, 2);
    // Read only, but selectable and reached by Tab: the address is to be copied into a browser by hand.
    SignInAddressED = new QLineEdit(this);
    SignInAddressED->setObjectName(QStringLiteral("SignInAddressED"));
    SignInAddressED->setAccessibleName(QStringLiteral("Sign-in address"));
    SignInAddressED->setReadOnly(true);
    grid.addWidget(SignInAddressED, 5, 0, 1, 2);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedHeight(ProgressHeight);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setAccessibleName(QStringLiteral("Download progress"));
    grid.addWidget(ProgressBar, 6, 0, 1, 2);
}

void TCheckCloudFiles::followSession()
{
    connect(CloseGB, &QPushButton::clicked, &m_session, &CloudSession::CloseGBClick);
    connect(DownloadAllGB, &QPushButton::clicked, &m_session, &CloudSession::DownloadAllGBClick);
    connect(CancelGB, &QPushButton::clicked, &m_session, &CloudSession::CancelGBClick);
    connect(&m_session, &CloudSession::changed, this, &TCheckCloudFiles::applySession);
    connect(&m_session, &CloudSession::showWindow, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(&m_session, &CloudSession::closed, this, &QWidget::hide);
    connect(&m_session, &CloudSession::progress, this, [this](qint64 done, qint64 total) {
        // The bar counts in per mille, so files beyond 2 GiB fit its int range; the range comes first, as
        // a value beyond it would be dropped.
        ProgressBar->setMaximum(1000);
        ProgressBar->setValue(total > 0 ? int(qMin<qint64>(done, total) * 1000 / total) : 0);
    });
    connect(&m_session, &CloudSession::fileDone, this, [this](const QString& file, const QString&) {
        selectFile(file);
        ProgressBar->setValue(0);
    });
}

void TCheckCloudFiles::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (CancelGB->isEnabled())
            CancelGB->click();
        else if (CloseGB->isEnabled())
            CloseGB->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCheckCloudFiles::closeEvent(QCloseEvent* event)
{
    // The session hides the window once it is closed, after the work it cancels has ended.
    event->ignore();
    m_session.CloseBoxClick();
}

void TCheckCloudFiles::applySession()
{
    setWindowTitle(m_session.caption());
    DownloadAllGB->setText(m_session.downloadCaption());
    DownloadAllGB->setEnabled(m_session.downloadEnabled());
    CloseGB->setEnabled(!m_session.busy());
    CancelGB->setEnabled(m_session.cancelEnabled());
    ActivityLBL->setText(m_session.activity());
    ActivityLBL->setVisible(!m_session.activity().isEmpty());
    const QString address = m_session.signInAddress().toString(QUrl::FullyEncoded);
    if (SignInAddressED->text() != address) {
        SignInAddressED->setText(address);
        SignInAddressED->setCursorPosition(0);
    }
    SignInAddressED->setVisible(!address.isEmpty());
    ProgressBar->setVisible(m_session.progressVisible() || m_session.busy());
    if (m_session.treeGeneration() != m_treeGeneration)
        rebuildTree();
}

void TCheckCloudFiles::rebuildTree()
{
    m_treeGeneration = m_session.treeGeneration();
    FilesTV->clear();
    addItems(nullptr, m_session.tree());
    FilesTV->expandAll();
    for (int column = 0; column < ColumnCount; ++column)
        FilesTV->resizeColumnToContents(column);
    QStringList names;
    for (auto it = m_session.toDownload().cbegin(); it != m_session.toDownload().cend(); ++it)
        names.append(texts::Visible(it.key().startsWith(u'/') ? it.key().mid(1) : it.key()));
    names.sort();
    // "1 File to Download" names its file where the pointer and a screen reader find it.
    const QString which = names.isEmpty() ? QString() : texts::ToDownloadHeading + u'\n' + names.join(u'\n');
    DownloadAllGB->setToolTip(which);
    DownloadAllGB->setAccessibleDescription(which);
}

void TCheckCloudFiles::addItems(QTreeWidgetItem* parent, const QList<CloudItem>& items)
{
    for (const CloudItem& item : items) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FilesTV);
        node->setText(0, texts::Visible(item.name)); // a name must not turn the tree's text around
        node->setData(0, Qt::UserRole, item.path);
        if (!item.folder) {
            if (item.size >= 0)
                node->setText(ColSize, QLocale().formattedDataSize(item.size));
            node->setTextAlignment(ColSize, Qt::AlignRight | Qt::AlignVCenter);
            if (item.modified.isValid())
                node->setText(ColChanged, QLocale().toString(item.modified.toLocalTime(), QLocale::ShortFormat));
            if (const auto fetch = m_session.toDownload().constFind(item.path);
                fetch != m_session.toDownload().cend()) {
                node->setText(ColFetch, *fetch ? texts::FetchNew : texts::FetchChanged);
                QFont bold = node->font(ColName);
                bold.setBold(true);
                node->setFont(ColName, bold);
            }
        }
        addItems(node, item.children);
    }
}

void TCheckCloudFiles::selectFile(const QString& localFile)
{
    // The node of the file just fetched: its name under a folder of its local folder's name.
    const QFileInfo local(localFile);
    const QList<QTreeWidgetItem*> named = FilesTV->findItems(local.fileName(), Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* node : named) {
        if (!node->parent() || node->parent()->text(0) == local.dir().dirName()) {
            FilesTV->setCurrentItem(node);
            break;
        }
    }
}

} // namespace kfm
