#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace kfm::test {

// The removable drive scripts/test-windows.sh sets up in its wine prefix, named by KFM_WINE_STICK as
// "E:|<folder>|<label>|<file system>": the folder is what the drive shows, reachable under its own
// name as well.
struct WineStick
{
    QString root; // "E:/"
    QString folder;
    QString label;
    QString fileSystem;

    // The stick pulled out: the drive no longer answers. put() plugs it in again.
    bool pull() const { return QDir().rename(folder, folder + ".pulled"); }
    bool put() const { return QDir().rename(folder + ".pulled", folder); }
};

// Nothing outside that prefix.
inline std::optional<WineStick> ConfiguredWineStick()
{
    const QStringList parts = qEnvironmentVariable("KFM_WINE_STICK").split(u'|');
    if (parts.size() != 4)
        return std::nullopt;
    return WineStick{parts[0] + "/", parts[1], parts[2], parts[3]};
}

} // namespace kfm::test
