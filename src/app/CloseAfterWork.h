#pragma once

#include <QString>

namespace kfm {

// The window's close while long work runs (a stick write, a mail, a download). The work finishes
// first, so the close waits for it: the status bar says so, and the window closes when the work has
// ended, unless it failed: then the window stays with the failure's message and says why it stayed.
class CloseAfterWork final
{
public:
    enum class Work { StickWrite, Mail, Download };
    struct Next
    {
        bool close = false; // close the window now
        QString status;     // new text of the status bar, or empty to leave it
    };

    // The user asked to close while `work` runs: the text for the status bar.
    QString ask(Work work);
    bool asked() const { return m_asked; }
    // `work` has ended; `failed`: with a failure the user must read. `stillBusy`: other work runs on,
    // and the close waits for it too.
    Next ended(Work work, bool failed, bool stillBusy);

private:
    bool m_asked = false;
};

} // namespace kfm
