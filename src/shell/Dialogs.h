#pragma once

#include <QString>

namespace kfm {

enum class MsgKind { Information, Warning, Error, Confirmation };

enum MsgButton : unsigned { NoButton = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
using MsgButtons = unsigned;

struct FileDialogSetup
{
    QString title;
    QString filter;        // Qt name filter, for example "Kelvor Setup File (*.kvpf)"
    QString defaultSuffix; // without the dot
    QString folder;
    QString fileName;
};

// Every message box and file dialog of the program goes through here, so that the logic can be
// driven by tests that queue the answers instead of blocking on a modal window.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual MsgButton message(MsgKind kind, const QString& text, MsgButtons buttons = Ok, MsgButton defaultButton = Ok,
                              const QString& caption = {}) = 0;
    // Both return the chosen file's full name, or an empty text when the user cancelled.
    virtual QString openFileName(const FileDialogSetup& setup) = 0;
    virtual QString saveFileName(const FileDialogSetup& setup) = 0;

    void inform(const QString& text) { message(MsgKind::Information, text); }
    void error(const QString& text) { message(MsgKind::Error, text); }
};

} // namespace kfm
