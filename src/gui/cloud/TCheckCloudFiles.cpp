#include "TCheckCloudFiles.h"

#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace kfm {

namespace {

constexpr int ClientWidth = 465;
constexpr int ClientHeight = 338;
constexpr int TreeWidth = 365;
constexpr int ProgressHeight = 19;

} // namespace

TCheckCloudFiles::TCheckCloudFiles(CloudSession& session, QWidget* parent)
    // A tool window that stays on top, with a fixed frame and no close box: "Close" (or Esc) is the way
    // out, so a download is never left running behind a closed window.
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_session(session)
{
    setObjectName(QStringLiteral("TCheckCloudFiles"));
    setWindowTitle(texts::WebFileList);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 0);
    FilesTV = new QTreeWidget(this);
    FilesTV->setObjectName(QStringLiteral("FilesTV"));
    FilesTV->setHeaderHidden(true);
    FilesTV->setIndentation(19);
    FilesTV->setMinimumWidth(TreeWidth);
    FilesTV->setAccessibleName(QStringLiteral("Files"));
    grid->addWidget(FilesTV, 0, 0, 3, 1);

    CloseGB = new QPushButton(texts::Close, this);
    CloseGB->setObjectName(QStringLiteral("CloseGB"));
    grid->addWidget(CloseGB, 0, 1);
    DownloadAllGB = new QPushButton(texts::DownloadAll, this);
    DownloadAllGB->setObjectName(QStringLiteral("DownloadAllGB"));
    DownloadAllGB->setEnabled(false);
    grid->addWidget(DownloadAllGB, 1, 1);
    grid->setRowStretch(2, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedHeight(ProgressHeight);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    grid->addWidget(ProgressBar, 3, 0, 1, 2);

    connect(CloseGB, &QPushButton::clicked, &m_session, &CloudSession::CloseGBClick);
    connect(DownloadAllGB, &QPushButton::clicked, &m_session, &CloudSession::DownloadAllGBClick);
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
    applySession();
    // The original's client area, or what larger fonts need.
    setFixedSize(QSize(ClientWidth, ClientHeight).expandedTo(minimumSizeHint()));
}

void TCheckCloudFiles::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (CloseGB->isEnabled())
            CloseGB->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCheckCloudFiles::closeEvent(QCloseEvent* event)
{
    // The session hides the window once it is closed; while a download runs it stays.
    event->ignore();
    if (CloseGB->isEnabled())
        CloseGB->click();
}

void TCheckCloudFiles::applySession()
{
    setWindowTitle(m_session.caption());
    DownloadAllGB->setText(m_session.downloadCaption());
    DownloadAllGB->setEnabled(m_session.downloadEnabled());
    CloseGB->setEnabled(!m_session.busy());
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
}

void TCheckCloudFiles::addItems(QTreeWidgetItem* parent, const QList<CloudItem>& items)
{
    for (const CloudItem& item : items) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FilesTV);
        node->setText(0, texts::Visible(item.name)); // a name must not turn the tree's text around
        node->setData(0, Qt::UserRole, item.path);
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
