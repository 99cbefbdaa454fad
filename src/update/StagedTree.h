#pragma once

#include "shell/Expected.h"

#include <QString>

namespace kfm::StagedTree {

// Makes the unpacked tree below `root` (and `root` itself) safe to swap in: no file or folder stays
// writable by group or others, whatever the umask made of folders no entry named, and every file and
// folder is on the disk, so a power cut after the swap cannot leave a program of empty files. On
// failure, which path failed and the system's reason.
Expected<> Settle(const QString& root);

} // namespace kfm::StagedTree
