#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace kfm {

class Dialogs;

enum tINFOVARIABLE { ivBROWSEBASEPATH, ivLASTVERSIONCHECK, ivWEBUPDATEALWAYS, ivLOGWEBUPDATE };

enum tInfoVarType { vtText = 0, vtInteger = 1, vtFloat = 2, vtBoolean = 3 };

struct tInfoVarDef
{
    const char* Name;
    int VarType;
    QVariant Default;
};

extern const std::array<tInfoVarDef, 4> InfoVarDefs;

// The user's four small settings. Every read and write opens the store and closes it again, so
// nothing is cached and another writer (the recent-files list) never sees stale values.
class tInfo final
{
public:
    // Opens the store of a key path; the default opens the native store of organisation and
    // application named by the path's last two parts ("\software\Kelvor\KelvorFirmwareManager").
    using Opener = std::function<std::unique_ptr<QSettings>(const QString& regPath)>;

    explicit tInfo(Dialogs& dialogs, Opener opener = {});

    QString RegPath;

    // Leaves `result` untouched when the key path is empty (after telling the user so).
    void ReturnVariable(tINFOVARIABLE indx, QVariant& result);
    QVariant ReturnVariable(tINFOVARIABLE indx);
    void SetVariable(tINFOVARIABLE indx, const QVariant& v);
    void ReturnVariableName(unsigned indx, QString& result) const;
    void ReturnVariableConst(tINFOVARIABLE indx, QVariant& result) const;

    std::unique_ptr<QSettings> open() const;
    static std::unique_ptr<QSettings> openNative(const QString& regPath);

private:
    bool checkRegPath();

    Dialogs& m_dialogs;
    Opener m_opener;
};

} // namespace kfm
