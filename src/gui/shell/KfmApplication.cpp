#include "KfmApplication.h"

#include "gui/widgets/Mnemonics.h"

#include <exception>

namespace kfm {

KfmApplication::KfmApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The desktop's style, underlining the mnemonics of the commands.
    setStyle(new MnemonicStyle);
}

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
