#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kfm {

class CloudSession;
struct CloudItem;

// The "Web File List" window: the store's tree, "Close", "Download All...", "Cancel", a line on what
// runs (with the address of a sign-in awaited in the browser) and the progress bar. It shows the
// session's state and forwards its buttons to it.
class TCheckCloudFiles final : public QWidget
{
    Q_OBJECT

public:
    explicit TCheckCloudFiles(CloudSession& session, QWidget* parent = nullptr);

    QTreeWidget* FilesTV = nullptr;
    QPushButton* CloseGB = nullptr;
    QPushButton* DownloadAllGB = nullptr;
    QPushButton* CancelGB = nullptr;
    QLabel* ActivityLBL = nullptr;
    QLineEdit* SignInAddressED = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    // Esc is "Cancel" while work runs, else "Close".
    void keyPressEvent(QKeyEvent* event) override;
    // The close box closes at once, or cancels the running work and closes when it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    // The tree at the left, the buttons beside it, the activity, sign-in address and progress below.
    void buildTree(QGridLayout& grid);
    void buildButtons(QGridLayout& grid);
    void buildStatusLines(QGridLayout& grid);
    // The buttons go to the session; what it reports comes back to the window.
    void followSession();
    void applySession();
    void rebuildTree();
    void addItems(QTreeWidgetItem* parent, const QList<CloudItem>& items);
    void selectFile(const QString& localFile);

    CloudSession& m_session;
    int m_treeGeneration = -1;
};

} // namespace kfm
