#pragma once

#include "shell/tInfo.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace kfm::test {

// A throwaway settings file standing in for the user's store.
class TestSettings
{
public:
    tInfo::Opener opener() const
    {
        const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
        return [path](const QString&) { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
    }
    std::unique_ptr<QSettings> open() const { return opener()(QString()); }
    QString path() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private:
    QTemporaryDir m_dir;
};

} // namespace kfm::test
