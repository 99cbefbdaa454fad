#pragma once

#include <QApplication>

namespace kfm {

// The last-resort error policy: an exception that leaves a handler (a command, a timer, a device
// event) ends that handler only; the program carries on with the next event, showing nothing.
class KfmApplication final : public QApplication
{
    Q_OBJECT

public:
    KfmApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    int droppedErrors() const { return m_droppedErrors; }

private:
    int m_droppedErrors = 0;
};

} // namespace kfm
