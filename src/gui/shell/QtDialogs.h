#pragma once

#include "shell/Dialogs.h"

class QWidget;

namespace kfm {

// Message boxes and file dialogs on the desktop, modal to the given window.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    MsgButton message(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                      const QString& caption) override;
    QString openFileName(const FileDialogSetup& setup) override;
    QString saveFileName(const FileDialogSetup& setup) override;

private:
    QWidget* m_parent;
};

} // namespace kfm
