/*
 * Keeps one close request alive across long work. ask() records the request and picks the status
 * text for the kind of work. ended() decides, when that work ends, whether to close now, keep
 * waiting for other work, or drop the request and explain why.
 */
#include "CloseAfterWork.h"

#include "MainFrmTexts.h"

namespace kfm {

QString CloseAfterWork::ask(Work work)
{
    m_asked = true;
    switch (work) {
    case Work::StickWrite:
        return texts::ClosingAfterStickWrite;
    case Work::Mail:
        return texts::ClosingAfterMail;
    case Work::Download:
        break;
    }
    return texts::ClosingAfterDownload;
}

CloseAfterWork::Next CloseAfterWork::ended(Work work, bool failed, bool stillBusy)
{
    if (!m_asked)
        return {};
    if (failed) {
        // Closing now would take the failure's message away before it was read.
        m_asked = false;
        switch (work) {
        case Work::StickWrite:
            return {false, texts::NotClosedStickWrite};
        case Work::Mail:
            return {false, texts::NotClosedMail};
        case Work::Download:
            break;
        }
        return {false, texts::NotClosedDownload};
    }
    // The request stays set, so the close happens when the last running work ends without failure.
    if (stillBusy)
        return {};
    m_asked = false;
    return {true, {}};
}

} // namespace kfm
