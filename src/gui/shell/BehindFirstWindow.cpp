#include "BehindFirstWindow.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace kfm {

BehindFirstWindow::BehindFirstWindow(QWidget& window, QTimer& deadline, std::function<void()> work)
    : m_window(window), m_deadline(deadline), m_work(std::move(work))
{
    m_window.installEventFilter(this);
    m_deadline.installEventFilter(this);
}

void BehindFirstWindow::stopWatching()
{
    m_window.removeEventFilter(this);
    m_deadline.removeEventFilter(this);
    if (QWindow* native = m_window.windowHandle())
        native->removeEventFilter(this);
}

void BehindFirstWindow::run()
{
    if (!m_work)
        return;
    stopWatching();
    const std::function<void()> work = std::exchange(m_work, nullptr);
    work();
}

bool BehindFirstWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show) {
        // The native window exists from here; the window system tells it when the window is visible.
        if (QWindow* native = m_window.windowHandle())
            native->installEventFilter(this);
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose &&
               m_window.windowHandle()->isExposed()) {
        // Queued: the window's own handling of this event draws it first.
        QMetaObject::invokeMethod(this, &BehindFirstWindow::run, Qt::QueuedConnection);
    } else if (watched == &m_deadline && event->type() == QEvent::Timer) {
        run(); // before the tick itself, which may rely on the work
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kfm
