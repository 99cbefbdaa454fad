#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kfm {

// One running instance per user login: a lock file in the user's runtime folder (on Windows the
// user's temporary folder). A lock left by a
// crashed instance is recovered because QLockFile checks whether its owner still lives.
class SingleInstance final
{
public:
    explicit SingleInstance(const QString& name, const QString& folder = {});
    bool tryLock();
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kfm
