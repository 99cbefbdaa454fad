/*
 * Reads per-user folders from QStandardPaths and the program folder from QCoreApplication.
 * catalogueRoot appends a fixed subfolder with a trailing slash to localAppData. computerName
 * prefers the Windows NetBIOS name and falls back to the host name.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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
#ifdef Q_OS_WIN
    // The NetBIOS name Windows shows as the computer's name, not the host name of the network.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On success size holds the name's length without the terminating null, so exactly the name is
    // converted.
    if (GetComputerNameW(name, &size))
        return QString::fromWCharArray(name, int(size));
#endif
    return QSysInfo::machineHostName();
}

} // namespace kfm
