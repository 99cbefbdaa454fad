#pragma once

#include "links/IOLinkCommands.h"
#include "links/IOLinkGridModel.h"

#include <QWidget>

class QMenu;
class QMimeData;
class QPushButton;
class QTableView;

namespace kfm {

// "IO Link Form": the link grid, filled by dropping names from the IO names grid. Non-modal, a window
// of its own that the main window can cover; every edit goes straight into the setup data's `LinkData`.
class TIOLinkFrm final : public QWidget
{
    Q_OBJECT

public:
    // `developerWorkstation`: shows "Write Random Demo Data". `random` replaces the generator of the
    // demo data (tests).
    TIOLinkFrm(SetupData& data, Dialogs& dialogs, bool developerWorkstation, QWidget* parent = nullptr,
               IOLinkCommands::RandomInt random = {});

    // Rebuilds the grid from `LinkData`; the main window calls it after a file was opened or created
    // and after an IO name was edited, while this window is shown.
    void DisplayLinks();

    IOLinkGridModel& model() { return m_model; }

    // The keyboard's drop: a name of the IO names grid (its drag data) goes where a drop on the grid's
    // current row puts it, the empty last row when no row is current. Afterwards the row of the output
    // it went to is current, so more inputs can follow. Returns whether the name was taken.
    bool addName(const QMimeData* name);

signals:
    // The window was closed: the main window switches editing of its IO names grid on again.
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate(bool developerWorkstation);
    void buildGrid();
    void acceptNameDrops();
    // The pop-up menu, Delete and Paste on the grid.
    void buildGridCommands();
    void buildButtons(bool developerWorkstation);
    void applySpans();
    // Column widths and row height for the font in use.
    void layoutColumns();
    int currentRow() const;
    bool dropName(const QMimeData* name, int row);
    // Delete on a row: its input, or the output of a row without inputs, as the pop-up menu's entries.
    void deleteLinkOfRow();

    IOLinkGridModel m_model;
    IOLinkCommands m_commands;
    QTableView* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_randomButton = nullptr;
};

} // namespace kfm
