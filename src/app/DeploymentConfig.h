#pragma once

#include "cloud/CloudConfig.h"
#include "mail/MailProfile.h"
#include "update/UpdateServer.h"
#include "usb/StickLister.h"

#include <QString>
#include <QStringList>

namespace kfm {

// Values that belong to one installation, not to the code: read from an INI file beside the user's
// settings, never compiled in. The program works without the file; what needs a value says so.
struct DeploymentConfig
{
    QStringList developerComputerNames; // four entries; missing ones never match
    tMailProfile mail;
    CloudConfig cloud;
    StickListing sticks;
    tUpdateProfile update;

    static QString defaultPath();
    static DeploymentConfig load(const QString& path);
};

} // namespace kfm
