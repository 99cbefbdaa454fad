/*
 * Reads values for one installation from an INI file: four developer computer names, then the
 * mail, cloud, stick-listing and update sections, each parsed by its own loader from the same
 * QSettings.
 */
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
    // Four entries are appended even when keys are absent (as empty strings), so indexes 0 to 3
    // always exist.
    for (int i = 1; i <= 4; ++i)
        config.developerComputerNames.append(ini.value(QStringLiteral("Developer/ComputerName%1").arg(i)).toString());
    config.mail = tMailProfile::load(ini);
    config.cloud = CloudConfig::load(ini);
    // Only a clear yes switches it on: QVariant would take "no" for true.
    const QString allFat = ini.value(QStringLiteral("Sticks/ListAllFatVolumes")).toString().trimmed().toLower();
    // For example " YES " becomes "yes" and switches on, while "2" stays off.
    config.sticks.listAllFatVolumes = allFat == QLatin1String("true") || allFat == QLatin1String("1") ||
                                      allFat == QLatin1String("yes") || allFat == QLatin1String("on");
    config.update = tUpdateProfile::load(ini);
    return config;
}

} // namespace kfm
