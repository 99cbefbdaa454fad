#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>

namespace kfm::test {

// While it lives, no file of this process grows past `bytes`: a write beyond fails with EFBIG as one on
// a full disk fails with ENOSPC. The signal that would end the process instead is ignored meanwhile.
class FileSizeLimit final
{
public:
    Q_DISABLE_COPY_MOVE(FileSizeLimit)
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    void (*m_signal)(int);
    rlimit m_old{};
    bool m_set = false;
};

} // namespace kfm::test
#endif
