#pragma once

#include <windows.h>

namespace kfm {

// A stick pulled out or an empty card slot must give an error code, not a system dialog asking for
// the disk; for the lifetime of this object, on this thread.
class NoCriticalErrorDialog
{
public:
    NoCriticalErrorDialog() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_previous); }
    ~NoCriticalErrorDialog() { SetThreadErrorMode(m_previous, nullptr); }
    NoCriticalErrorDialog(const NoCriticalErrorDialog&) = delete;
    NoCriticalErrorDialog& operator=(const NoCriticalErrorDialog&) = delete;

private:
    DWORD m_previous = 0;
};

} // namespace kfm
