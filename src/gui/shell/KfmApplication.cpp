#include "KfmApplication.h"

#include <exception>

namespace kfm {

KfmApplication::KfmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KfmApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        ++m_droppedErrors;
    } catch (...) {
        ++m_droppedErrors;
    }
    return false;
}

} // namespace kfm
