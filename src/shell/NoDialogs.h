#pragma once

#include "Dialogs.h"

namespace kfm {

// For work without a window (the command line, benchmarks): every question takes its default
// answer and every file dialog is cancelled.
class NoDialogs final : public Dialogs
{
public:
    MsgButton message(MsgKind, const QString&, MsgButtons, MsgButton defaultButton, const QString&) override
    {
        return defaultButton;
    }
    QString openFileName(const FileDialogSetup&) override { return {}; }
    QString saveFileName(const FileDialogSetup&) override { return {}; }
};

} // namespace kfm
