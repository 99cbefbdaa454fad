#pragma once

#include <QString>

namespace kfm {

// The user's known folders and the computer's name, the roles the Windows shell plays there.
struct Folders
{
    static QString documents();     // empty when the system reports none
    static QString localAppData();  // the per-user application data root
    static QString catalogueRoot(); // localAppData + "/KelvorFirmwareManager/"
    static QString programFolder(); // folder of the program file, with trailing separator
    static QString computerName();
};

} // namespace kfm
