#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kfm::test {

// Whether a folder without write permission stops this process from writing into it. Not for root,
// and not on Windows, where a folder's read-only flag does not stop writes into it. A test that needs
// a read-only folder skips when this is false.
inline bool FolderPermissionsHold()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

// POSIX FIFOs among the files, which a reader must refuse rather than block on; Windows has none.
inline constexpr bool HasFifos =
#ifdef _WIN32
    false;
#else
    true;
#endif

} // namespace kfm::test
