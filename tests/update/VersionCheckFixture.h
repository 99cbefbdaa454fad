#pragma once

#include "UpdateFixtures.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeUpdateTransport.h"
#include "fakes/TestSettings.h"
#include "shell/BuildInfo.h"
#include "shell/tInfo.h"
#include "update/LastVersionCheck.h"
#include "update/TAboutBoxLogic.h"
#include "update/UpdateCheckCommands.h"
#include "update/WebUpdateClient.h"

#include <QTemporaryDir>

namespace kfm::test {

// Work handed to the client's runner waits here until the test lets it finish, as a worker would.
struct HeldRunner
{
    QList<std::pair<std::function<void()>, std::function<void()>>> pending;

    void finishAll()
    {
        while (!pending.isEmpty()) {
            auto [work, done] = pending.takeFirst();
            work();
            done();
        }
    }
};

// The about box's logic, the main window's update handlers and the client, on throwaway settings, a
// steppable clock and a server in memory that offers this very version (so a run finds nothing newer).
struct VersionCheck
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    TestSettings settings;
    FakeClock clock;
    tInfo info{dialogs, settings.opener()};
    Publisher publisher;
    std::shared_ptr<FakeUpdateTransport> transport = std::make_shared<FakeUpdateTransport>();
    WebUpdateClient client{clock};
    TAboutBoxLogic about{info, clock, client};
    UpdateCheckCommands commands{info, clock, client, about};
    HeldRunner runner;
    QStringList panel3; // every text status panel 3 was given, in order
    int closeRequests = 0;

    // `lastCheckDaysAgo` < 0: nothing stored.
    explicit VersionCheck(int lastCheckDaysAgo, bool alwaysCheck = false, bool reachable = true)
    {
        info.RegPath = QStringLiteral("\\software\\Kelvor\\KelvorFirmwareManager");
        if (lastCheckDaysAgo >= 0)
            info.SetVariable(ivLASTVERSIONCHECK, LastVersionCheck::Text(clock.now().addDays(-lastCheckDaysAgo)));
        info.SetVariable(ivWEBUPDATEALWAYS, alwaysCheck);
        transport->setReachable(reachable);
        transport->setFile(texts::UpdateDescriptionFile,
                           publisher.describe(*ProgramVersion::parse(QString::fromLatin1(FileVersion)),
                                              {{"linux-x86_64", "p.tar.gz", 10, QByteArray(32, '\0')}}));
        UpdateRunSettings s;
        s.server.host = QStringLiteral("updates.example");
        s.server.userName = QStringLiteral("kfm-account");
        s.server.password = QStringLiteral("kfm-Pa55word");
        s.trustedKey = publisher.keys.publicKey;
        s.running = *ProgramVersion::parse(QString::fromLatin1(FileVersion));
        s.platform = QStringLiteral("linux-x86_64");
        s.installFolder = dir.filePath(QStringLiteral("program"));
        client.setSettings(s);
        client.setTransport(transport);
        client.setPackageTools(LinkedUpdatePackageTools());
        client.runner = [this](std::function<void()> work, std::function<void()> done) {
            runner.pending.append({std::move(work), std::move(done)});
        };
        client.logFolder = dir.filePath(QStringLiteral("data"));
        client.logFileName = texts::UpdateLogFile;
        QObject::connect(&about, &TAboutBoxLogic::statusPanelText, [this](const QString& t) { panel3 << t; });
        QObject::connect(&commands, &UpdateCheckCommands::statusPanelText, [this](const QString& t) { panel3 << t; });
        QObject::connect(&about, &TAboutBoxLogic::closeRequested, [this] { ++closeRequests; });
        about.FormCreate();
        about.setShown(true);
    }

    // One timer tick, then half a second passes, in which the worker finishes what was started.
    void tick()
    {
        about.TimerTimer();
        clock.advanceMs(TAboutBoxLogic::TimerInterval);
        runner.finishAll();
    }

    QString lastCheck() { return info.ReturnVariable(ivLASTVERSIONCHECK).toString(); }

    QStringList logLines() const
    {
        QStringList lines;
        // The log is a text file: CR LF ends its lines on Windows.
        for (const QString& line :
             QString::fromUtf8(ReadAll(client.logPath())).remove(u'\r').split(u'\n', Qt::SkipEmptyParts))
            lines << line.section(QStringLiteral("  "), 1); // without the time
        return lines;
    }
};

} // namespace kfm::test
