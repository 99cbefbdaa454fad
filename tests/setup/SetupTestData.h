#pragma once

#include "setup/ParmStrings.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace kfm::test {

inline QString dataFile(const QString& name)
{
    return QDir(qEnvironmentVariable("KFM_TEST_DATA")).filePath(name);
}

inline QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything a setup file and the check boxes hold, as one text to compare before and after.
inline QString snapshot(const SetupData& data)
{
    ParmStrings strings;
    CreateStringListData(data, strings);
    QString flags;
    for (const auto& p : data.ParmSettings)
        flags += p.IOUpdate ? u'1' : u'0';
    for (const auto& io : data.InputDefs)
        flags += io.IOUpdate ? u'1' : u'0';
    for (const auto& io : data.OutputDefs)
        flags += io.IOUpdate ? u'1' : u'0';
    for (const auto& io : data.Kelvor140IODefs)
        flags += io.IOUpdate ? u'1' : u'0';
    return strings.lines.join(u'\n') + u'\n' + data.ParmSettings[tmdHeading].ParmValue + u'\n' + flags;
}

// Data after a fresh start with a few values of every kind set.
inline SetupData sampleData()
{
    SetupData data;
    ClearData(data);
    data.ParmSettings[tmdServerName] = {QStringLiteral("smtp.example.com"), true};
    data.ParmSettings[tmdReportWeekday] = {QStringLiteral("65"), false};
    data.InputDefs[13] = {QStringLiteral("Boom up"), true};
    data.OutputDefs[5] = {QStringLiteral("Siren"), false};
    data.Kelvor140IODefs[3] = {QStringLiteral("Horn"), true};
    data.LinkData[7].Output = 7;
    data.LinkData[7].Input = {1, 2};
    data.LinkData[7].Link = 1;
    return data;
}

} // namespace kfm::test
