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

} // namespace kfm
