#include "DeploymentConfig.h"

#include <QSettings>
#include <QStandardPaths>

namespace kfm {

QString DeploymentConfig::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvor/KelvorFirmwareManager-deploy.ini");
}

DeploymentConfig DeploymentConfig::load(const QString& path)
{
    DeploymentConfig config;
    QSettings ini(path, QSettings::IniFormat);
    for (int i = 1; i <= 4; ++i)
        config.developerComputerNames.append(ini.value(QStringLiteral("Developer/ComputerName%1").arg(i)).toString());
    config.mail = tMailProfile::load(ini);
    config.cloud = CloudConfig::load(ini);
    config.update = tUpdateProfile::load(ini);
    return config;
}

} // namespace kfm
