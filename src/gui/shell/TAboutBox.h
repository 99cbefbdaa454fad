#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace kfm {

class TAboutBoxLogic;

// The about box shown at start: program picture, caption, version and date, the check's text and
// progress. It shows the logic's state, runs its 500 ms timer and tells it when the box is on the
// screen; the start-up version check itself is the logic's.
class TAboutBox final : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(TAboutBoxLogic& logic, QWidget* parent = nullptr);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* VersionLBL = nullptr;
    QLabel* DateLBL = nullptr;
    QLabel* UpdateLBL = nullptr;
    QProgressBar* WebUpdateProgressBar = nullptr;
    QTimer* Timer = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyState();

    TAboutBoxLogic& m_logic;
};

} // namespace kfm
