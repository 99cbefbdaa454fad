#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTableView;

namespace kfm {

class BoardPage;

// The board option frame: the catalogue grid FilesonPCSG beside the details display FileInfoMemo.
// It only shows the page's model and forwards clicks to it.
class TParameterFrame final : public QWidget
{
    Q_OBJECT

public:
    explicit TParameterFrame(BoardPage& page, QWidget* parent = nullptr);

    QTableView* FilesonPCSG() const { return m_grid; }
    QPlainTextEdit* FileInfoMemo() const { return m_memo; }
    // Shows what the page holds now (spans, widths, details); the page calls for it after listing.
    void refresh();

signals:
    void rowClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void chooseRow(const QModelIndex& index);
    void applyLayout();
    void applyHighlight(bool on);

    BoardPage& m_page;
    QTableView* m_grid;
    QPlainTextEdit* m_memo;
};

} // namespace kfm
