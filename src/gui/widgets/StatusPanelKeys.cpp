/*
 * Turns a QLabel status panel into a keyboard stop by installing an event filter that the panel
 * owns. The filter looks only at that panel. Return, Enter and Space call the given callback at
 * once. A left click on a panel with text queues the callback until the click is done. Menu or
 * Shift+F10 become a keyboard context-menu event sent back to the panel. Focus changes switch a
 * box frame on or off. Only the handled keys are swallowed; every other event passes on.
 */
#include "StatusPanelKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kfm {

namespace {

class StatusPanelFilter final : public QObject
{
public:
    // The panel is the filter's parent, so the filter, and the callback it holds, are destroyed
    // with the panel.
    StatusPanelFilter(QLabel* panel, std::function<void()> showWhole)
        : QObject(panel), m_panel(panel), m_showWhole(std::move(showWhole))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_panel)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
            // The label's own quick tooltip shows first; the box comes once this click is done.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_panel->text().isEmpty())
                QMetaObject::invokeMethod(
                    this, [this] { m_showWhole(); }, Qt::QueuedConnection);
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The frame follows hasFocus for both event types, so one line serves focus in and
            // focus out.
            m_panel->setFrameShape(m_panel->hasFocus() ? QFrame::Box : QFrame::NoFrame);
            return false;
        default:
            return false;
        }
    }

private:
    bool keyPress(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_showWhole();
            return true;
        case Qt::Key_F10:
            // F10 counts only with Shift alone: a bare F10 or Ctrl+Shift+F10 passes on unhandled.
            if (key->modifiers() != Qt::ShiftModifier)
                return false;
            [[fallthrough]];
        case Qt::Key_Menu: {
            // The panel has no menu of its own: the event goes on to the status bar's.
            const QPoint at = m_panel->rect().center();
            // A key gives no pointer position, so the menu is asked for at the panel's centre, in
            // both local and global coordinates.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, m_panel->mapToGlobal(at), key->modifiers());
            QApplication::sendEvent(m_panel, &menu);
            // Consumed, so the key press itself goes no further once the menu event has been sent.
            return true;
        }
        default:
            return false;
        }
    }

    QLabel* m_panel;
    std::function<void()> m_showWhole;
};

} // namespace

void MakeStatusPanelReadable(QLabel* panel, std::function<void()> showWhole)
{
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->installEventFilter(new StatusPanelFilter(panel, std::move(showWhole)));
}

} // namespace kfm
