#pragma once

#include "app/MainFrmCommands.h"
#include "app/TMainFrmLogic.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeStickLister.h"
#include "fakes/TestSettings.h"
#include "shell/tInfo.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace kfm::test {

// The main window's logic and subsystems as the program composes them, on throwaway folders and
// settings and a fake stick lister. Window creation runs when the test calls create().
struct TestComposition
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    TestSettings settings;
    FakeClock clock;
    tInfo info{dialogs, settings.opener()};
    FakeStickLister* lister = nullptr; // made by window creation
    MainFrmEnvironment env;
    std::unique_ptr<TMainFrmLogic> logic;
    std::unique_ptr<MainFrmCommands> commands;

    // Without `listerFactory` the sticks come from a fake lister the test plugs them into.
    explicit TestComposition(DeploymentConfig deployment = {}, MainFrmCommands::ListerFactory listerFactory = {})
    {
        info.RegPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
        QDir(dir.path()).mkpath(QStringLiteral("docs"));
        QDir(dir.path()).mkpath(QStringLiteral("work"));
        env = MainFrmEnvironment{dir.filePath("docs"),       dir.filePath("work"), dir.filePath("program/"),
                                 dir.filePath("catalogue/"), QStringLiteral("pc"), std::move(deployment)};
        logic = std::make_unique<TMainFrmLogic>(info, dialogs, clock, env);
        if (!listerFactory)
            listerFactory = [this] {
                auto fake = std::make_unique<FakeStickLister>();
                lister = fake.get();
                return fake;
            };
        commands = std::make_unique<MainFrmCommands>(*logic, info, dialogs, env.catalogueRoot, env.documentsFolder,
                                                     env.workingFolder, std::move(listerFactory));
    }

    // A stick that arrived, was read and then chosen by the user.
    QString chooseStick()
    {
        const QString root = dir.filePath(QStringLiteral("stick"));
        QDir().mkpath(root);
        lister->plugIn(StickInfo{root, QStringLiteral("KELVOR"), QStringLiteral("FAT32"), 1 << 30});
        commands->sticks()->USBDelayTimerTimer();
        commands->sticks()->USBDelayTimerTimer();
        commands->sticks()->USBStickRGClick(0);
        return root;
    }
};

} // namespace kfm::test
