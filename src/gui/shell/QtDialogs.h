#pragma once

#include "shell/Dialogs.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace kfm {

// Message boxes and file dialogs on the desktop. Each opens modal, parented to the window that
// raised it and in front of it: the window the user acted in (the IO link window for its drops and
// its menu), a modal dialog that is open, else the active window, else the main window. Callers pass
// nothing, so none can get it wrong.
class QtDialogs final : public Dialogs
{
public:
    // `mainWindow` owns the boxes that no window raised (a timer, a finished write).
    explicit QtDialogs(QWidget* mainWindow = nullptr);
    ~QtDialogs() override;
    void setParent(QWidget* mainWindow) { m_mainWindow = mainWindow; }

    MsgButton message(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                      const QString& caption) override;
    QString openFileName(const FileDialogSetup& setup) override;
    QString saveFileName(const FileDialogSetup& setup) override;

    // The window a box raised now belongs to; null before any window exists.
    QWidget* owner() const;

private:
    class InputWindowTracker;
    template <typename Run> auto runModal(Run run);

    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<InputWindowTracker> m_tracker;
};

} // namespace kfm
