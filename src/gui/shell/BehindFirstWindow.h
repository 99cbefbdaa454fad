#pragma once

#include <QObject>

#include <functional>

class QTimer;
class QWidget;

namespace kfm {

// Start-up work that runs while the first window is on the screen instead of before it opens: once
// the window system has shown the window and Qt has drawn it there (queued behind that drawing), or
// before `deadline` ticks for the first time, or when run() is called, whichever comes first; once.
class BehindFirstWindow final : public QObject
{
public:
    BehindFirstWindow(QWidget& window, QTimer& deadline, std::function<void()> work);

    void run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopWatching();

    QWidget& m_window;
    QTimer& m_deadline;
    std::function<void()> m_work;
};

} // namespace kfm
