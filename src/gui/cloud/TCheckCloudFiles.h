#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kfm {

class CloudSession;
struct CloudItem;

// The "Web File List" window: the store's tree, "Close", "Download All..." and the progress bar. It
// shows the session's state and forwards its buttons to it.
class TCheckCloudFiles final : public QWidget
{
    Q_OBJECT

public:
    explicit TCheckCloudFiles(CloudSession& session, QWidget* parent = nullptr);

    QTreeWidget* FilesTV = nullptr;
    QPushButton* CloseGB = nullptr;
    QPushButton* DownloadAllGB = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    // Esc does what "Close" does: the frame has no close box.
    void keyPressEvent(QKeyEvent* event) override;
    // Some window managers draw a close box whatever the frame asks for: it does what "Close" does.
    void closeEvent(QCloseEvent* event) override;

private:
    void applySession();
    void rebuildTree();
    void addItems(QTreeWidgetItem* parent, const QList<CloudItem>& items);
    void selectFile(const QString& localFile);

    CloudSession& m_session;
    int m_treeGeneration = -1;
};

} // namespace kfm
