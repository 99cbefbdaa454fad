#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace kfm {

class StickFirmwareModel;
class StickSlotsModel;
struct StickContents;

// The read-only "Stick Contents" window: each board's firmware on the stick beside the PC's, and the
// stick's parameter file slot by slot beside the setup, differences highlighted. Nothing in it edits.
class TStickContentsForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TStickContentsForm(QWidget* parent = nullptr);

    // `headline`: which stick this is, or that it was pulled out or none is chosen.
    void setContents(const StickContents& contents, const QString& headline);
    // Shows the window, placed on its owner the first time, and brings it to the front.
    void showFront();

    QLabel* StickLBL = nullptr;
    QTableView* FirmwareSG = nullptr;
    QLabel* ParameterFileLBL = nullptr;
    QListWidget* ProblemsLB = nullptr;
    QCheckBox* AllSlotsCB = nullptr;
    QTableView* SlotsSG = nullptr;
    QPushButton* CloseGB = nullptr;

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    StickFirmwareModel* m_firmware = nullptr;
    StickSlotsModel* m_slots = nullptr;
    QSortFilterProxyModel* m_shownSlots = nullptr;
    bool m_placed = false;
};

} // namespace kfm
