#pragma once

#include <QProcess>
#include <QString>

namespace kfm::test {

// Unmounts a FUSE mount. Another test listing the volumes at the same moment can hold it busy, so a
// failed unmount is tried again, and a last lazy one detaches it whatever holds it: no test leaves
// a mount behind. True when it was unmounted at once, not lazily.
inline bool UnmountFuse(const QString& point)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), point}) == 0)
            return true;
    }
    QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), point});
    return false;
}

} // namespace kfm::test
