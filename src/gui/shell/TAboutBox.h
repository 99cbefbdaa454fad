#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace kfm {

// The about box shown at start. Until the version check exists it closes itself after a second.
class TAboutBox final : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* VersionLBL = nullptr;
    QLabel* DateLBL = nullptr;
    QLabel* UpdateLBL = nullptr;
    QProgressBar* WebUpdateProgressBar = nullptr;
    QTimer* Timer = nullptr;
};

// The list and download window of the cloud store; an empty shell until the cloud subsystem exists.
class TCheckCloudFiles final : public QWidget
{
    Q_OBJECT

public:
    explicit TCheckCloudFiles(QWidget* parent = nullptr);
};

} // namespace kfm
