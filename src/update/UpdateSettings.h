#pragma once

#include "UpdateRunJob.h"
#include "UpdateServer.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// The publisher's key built into this program; empty when the build was given none.
QByteArray BuiltInUpdateKey();

// What an update run of this program needs: the server of the deployment file's [Update] section,
// the key it names for a test installation or else the built-in one, this program's version and
// platform, and the install an update puts a new version into (the one `installFolder` belongs to).
UpdateRunSettings UpdateSettingsFor(const tUpdateProfile& profile, const QString& installFolder);

} // namespace kfm
