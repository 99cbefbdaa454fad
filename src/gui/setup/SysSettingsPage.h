#pragma once

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QMenu;
class QPushButton;
class QTableView;

namespace kfm {

class IONamesModel;
class ParmGridModel;
class TSelReportDaysFrm;

// The System Settings page: parameter grid, block list and IO names grid, and the three buttons
// the main window wires to the link editor, the link export and the menu descriptor generator.
class SysSettingsPage final : public QWidget
{
    Q_OBJECT

public:
    // The page shows `reportDays` for the weekday row; without one it makes its own when first needed.
    SysSettingsPage(ParmGridModel& parms, IONamesModel& names, TSelReportDaysFrm* reportDays = nullptr,
                    QWidget* parent = nullptr);

    QTableView* parmsGrid() const { return m_parmsSG; }
    QTableView* namesGrid() const { return m_namesSG; }
    QPushButton* writeMenuCCodeButton() const { return m_writeMenuCCode; }
    QPushButton* interconnectEditorButton() const { return m_interconnectEditor; }
    QPushButton* exportLinkDataButton() const { return m_exportLinkData; }
    TSelReportDaysFrm* reportDaysDialog();
    // Selects a block-list item and shows its block, as a click on it does.
    void selectBlock(int item);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Tab walks the controls in the order these make them.
    void buildParmsSG();
    QGroupBox* buildBlockBox();
    void buildNamesSG();
    void buildButtons();
    void layoutParmsSG();
    void layoutButtons();
    void layoutNamesSG();
    QMenu* makeParmsMenu();
    QMenu* makeNamesMenu();

    ParmGridModel& m_parms;
    IONamesModel& m_names;
    TSelReportDaysFrm* m_reportDays = nullptr;
    QTableView* m_parmsSG = nullptr;
    QTableView* m_namesSG = nullptr;
    QButtonGroup* m_blocks = nullptr;
    QPushButton* m_writeMenuCCode = nullptr;
    QPushButton* m_interconnectEditor = nullptr;
    QPushButton* m_exportLinkData = nullptr;
};

} // namespace kfm
