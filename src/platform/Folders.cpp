#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace kfm {

QString Folders::documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Folders::localAppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString Folders::catalogueRoot()
{
    return localAppData() + QStringLiteral("/KelvorFirmwareManager/");
}

QString Folders::programFolder()
{
    return QCoreApplication::applicationDirPath() + QDir::separator();
}

QString Folders::computerName()
{
    return QSysInfo::machineHostName();
}

} // namespace kfm
