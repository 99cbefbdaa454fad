/*
 * Adds keyboard access to two kinds of control. An event filter owned by a tool button opens its
 * drop-down menu on F4 or Down. Window-wide shortcuts step a tab widget to the next or previous
 * page that is visible and enabled, wrapping round at either end.
 */
#include "KeyboardNavigation.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace kfm {

namespace {

class MenuKeys final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Modifiers are not checked, so Alt+Down opens the menu too.
        if (key != Qt::Key_F4 && key != Qt::Key_Down)
            return false;
        // The filter is installed only by OpenMenuFromKeyboard, on a QToolButton, so the cast
        // holds.
        static_cast<QToolButton*>(watched)->showMenu();
        return true;
    }
};

} // namespace

void OpenMenuFromKeyboard(QToolButton* button)
{
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(new MenuKeys(button));
}

void AddPageShortcuts(QTabWidget* pager, QWidget* window)
{
    const auto step = [pager](int direction) {
        const int count = pager->count();
        int index = pager->currentIndex();
        for (int tried = 0; tried < count; ++tried) {
            // Adding count keeps the index non-negative: from page 0 of 4, stepping back gives (0
            // - 1 + 4) % 4 = 3. After count tries with no page that can be shown, the current page
            // stays.
            index = (index + direction + count) % count;
            if (pager->isTabVisible(index) && pager->isTabEnabled(index)) {
                pager->setCurrentIndex(index);
                return;
            }
        }
    };
    for (const char* keys : {"Ctrl+Tab", "Ctrl+PgDown"})
        QObject::connect(new QShortcut(QKeySequence(QString::fromLatin1(keys)), window), &QShortcut::activated, pager,
                         [step] { step(1); });
    // Qt delivers Shift+Tab as Backtab, so both forms are bound.
    for (const char* keys : {"Ctrl+Shift+Tab", "Ctrl+Shift+Backtab", "Ctrl+PgUp"})
        QObject::connect(new QShortcut(QKeySequence(QString::fromLatin1(keys)), window), &QShortcut::activated, pager,
                         [step] { step(-1); });
}

} // namespace kfm
