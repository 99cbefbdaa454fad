#include "app/DeploymentConfig.h"
#include "app/MainFrmCommands.h"
#include "app/MainFrmTexts.h"
#include "app/ModuleCloudStore.h"
#include "app/ModuleMailTransport.h"
#include "app/ModuleUpdatePackageTools.h"
#include "app/ModuleUpdateTransport.h"
#include "app/NetworkModule.h"
#include "app/TMainFrmLogic.h"
#include "gui/shell/AppIcon.h"
#include "gui/shell/BehindFirstWindow.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/QtDialogs.h"
#include "gui/shell/SetupFileDrop.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TMainFrm.h"
#include "platform/Folders.h"
#include "platform/InstanceRequests.h"
#include "platform/SingleInstance.h"
#include "platform/StickListerFactory.h"
#include "shell/BuildInfo.h"
#include "shell/Clock.h"
#include "shell/ProcessLock.h"
#include "shell/tInfo.h"
#include "update/UpdateInstall.h"
#include "update/UpdateTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Without a display Qt would abort with a cryptic message; say plainly why no window can open.
bool displayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

std::shared_ptr<kfm::NetworkModule> ProgramNetworkModule()
{
#ifdef KFM_NET_MODULE_FILE
    return std::make_shared<kfm::NetworkModule>(
        QStringLiteral(KFM_NET_MODULE_FILE),
        kfm::NetworkModule::Folders(QCoreApplication::applicationDirPath(), QStringLiteral(KFM_NET_MODULE_INSTALLED)));
#else
    return std::make_shared<kfm::NetworkModule>(&kfm_net_services);
#endif
}

// The first argument that is no option: Qt has taken its own (-platform, -style) out already.
QString SetupFileArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    return {};
}

// The names the desktop and the settings know the program by.
void NameProgram()
{
    using namespace kfm;
    KfmApplication::setApplicationName(texts::ProgramName);
    KfmApplication::setOrganizationName(QStringLiteral("Kelvor"));
    // The desktop entry's name, so a Wayland desktop ties the window to the menu entry and its icon.
    KfmApplication::setDesktopFileName(QStringLiteral("org.kelvor.KelvorFirmwareManager"));
    KfmApplication::setWindowIcon(AppIcon());
}

// Another instance runs; returns this start's exit code.
int HandOverToRunningInstance()
{
    using namespace kfm;
    // Given a setup file (a double-click on one), the second start hands it to the running instance.
    if (const QString file = SetupFileArgument(KfmApplication::arguments()); !file.isEmpty()) {
#ifdef Q_OS_WIN
        AllowSetForegroundWindow(ASFW_ANY); // the running instance may come to the front
#endif
        if (InstanceRequests::Send(texts::ProgramName, QFileInfo(file).absoluteFilePath(), 10000))
            return 0;
    }
    QMessageBox::warning(nullptr, texts::ProgramName, texts::AlreadyRunning, QMessageBox::Ok);
    return 1;
}

kfm::MainFrmEnvironment ProgramEnvironment()
{
    using namespace kfm;
    return {Folders::documents(),     QDir::currentPath(),     Folders::programFolder(),
            Folders::catalogueRoot(), Folders::computerName(), DeploymentConfig::load(DeploymentConfig::defaultPath())};
}

// The network side is loaded when a command first needs it, on the worker that runs the command.
void UseNetworkModule(kfm::MainFrmCommands& commands, const std::shared_ptr<kfm::NetworkModule>& network,
                      const kfm::MainFrmEnvironment& environment, QCoreApplication& app)
{
    using namespace kfm;
    commands.mail.setTransport(std::make_shared<ModuleMailTransport>(network));
    commands.webUpdate.setTransport(std::make_shared<ModuleUpdateTransport>(network));
    commands.webUpdate.setPackageTools(std::make_shared<ModuleUpdatePackageTools>(network));
    // The store signs in from its worker; the desktop opens the browser on the window's thread.
    commands.cloud.setStore(
        std::make_shared<ModuleCloudStore>(network, environment.deployment.cloud, [&app](const QUrl& url) {
            if (QThread::currentThread() == app.thread())
                return QDesktopServices::openUrl(url);
            bool opened = false;
            QMetaObject::invokeMethod(
                &app, [&opened, url] { opened = QDesktopServices::openUrl(url); }, Qt::BlockingQueuedConnection);
            return opened;
        }));
}

void FinishWindowCreation(kfm::TMainFrmLogic& logic, kfm::MainFrmCommands& commands, kfm::tInfo& info)
{
    using namespace kfm;
    try {
        logic.FormCreate();
    } catch (const std::exception&) {
        // A failed creation step leaves the later ones undone; the window still opens.
    }
    try {
        commands.webUpdate.logging = info.ReturnVariable(ivLOGWEBUPDATE).toBool();
        commands.updates.setAlwaysCheckChecked(info.ReturnVariable(ivWEBUPDATEALWAYS).toBool());
    } catch (const std::exception&) {
    }
    commands.webUpdate.logFileName = texts::UpdateLogFile;
}

// Runs the shown window until it closes.
int RunWindow(kfm::KfmApplication& app, kfm::TMainFrm& mainFrm, kfm::MainFrmCommands& commands,
              kfm::InstanceRequests& requests)
{
    using namespace kfm;
    // A setup file named on the command line (the desktop's double-click on it) opens as File Open
    // opens it, and so does one dropped on the window.
    const auto openSetupFile = [&](const QString& file) {
        mainFrm.activatePage(pgSysSettings);
        try {
            commands.files.OpenGivenFile(file);
        } catch (const std::exception&) {
            // The error policy: what the open read before stays, the window goes on.
        }
    };
    new SetupFileDrop(mainFrm, openSetupFile);
    if (const QString file = SetupFileArgument(KfmApplication::arguments()); !file.isEmpty())
        openSetupFile(file);
    std::function<void()> openRequested;
    openRequested = [&] {
        // Not while a dialog of the window waits for an answer: the file opens once it is closed.
        if (KfmApplication::activeModalWidget()) {
            QTimer::singleShot(500, &mainFrm, [&openRequested] { openRequested(); });
            return;
        }
        for (const QString& file : requests.takeFiles()) {
            mainFrm.setWindowState((mainFrm.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            mainFrm.raise();
            mainFrm.activateWindow();
            openSetupFile(file);
        }
    };
    QObject::connect(&requests, &InstanceRequests::requested, &mainFrm, openRequested);
    openRequested(); // handed over while this instance was starting

    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kfm;
    if (!displayAvailable()) {
        std::fputs("kelvor-firmware-manager: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
                   stderr);
        return 1;
    }
    KfmApplication app(argc, argv);
    NameProgram();

    SingleInstance instance(texts::ProgramName);
    if (!instance.tryLock())
        return HandOverToRunningInstance();
    InstanceRequests requests(texts::ProgramName); // files later starts hand over

    // No update removes the folder this program runs from while it runs; the folders of versions
    // nothing runs from any more go now.
    const auto inUse = UpdateInstall::MarkRunning(Folders::programFolder());
    UpdateInstall::FinishAfterStart(Folders::programFolder());

    QtDialogs dialogs;
    tInfo info(dialogs);
    info.RegPath = texts::SettingsKeyPath;
    SystemClock clock;

    MainFrmEnvironment environment = ProgramEnvironment();
    TMainFrmLogic logic(info, dialogs, clock, environment);
    MainFrmCommands commands(logic, info, dialogs, environment.catalogueRoot, environment.documentsFolder,
                             environment.workingFolder,
                             [&environment] { return CreatePlatformStickLister(environment.deployment.sticks); });
    const std::shared_ptr<NetworkModule> network = ProgramNetworkModule();
    UseNetworkModule(commands, network, environment, app);

    // The about box opens first and the main window is made behind it, which takes longer than the box
    // itself: the user sees the box sooner and the same windows as ever. Window creation has run before
    // the box's first tick, which reads what it set (the last check's date, the update client's server
    // and worker), and before the box closes.
    const WindowPlaces windowPlaces([&info] { return info.open(); }); // outlives the windows it places
    std::unique_ptr<TMainFrm> mainFrm;
    MainFrmWiring* wiring = nullptr; // the window's own
    TAboutBox aboutBox(commands.aboutBox); // its check's timer runs from here
    BehindFirstWindow mainWindowCreation(aboutBox, *aboutBox.Timer, [&] {
        mainFrm = std::make_unique<TMainFrm>(logic);
        dialogs.setParent(mainFrm.get());
        wiring = &MainFrmWiring::Attach(*mainFrm, commands, dialogs,
                                        TMainFrmLogic::isDeveloperWorkstation(environment));
        FinishWindowCreation(logic, commands, info);
    });

    aboutBox.exec();
    mainWindowCreation.run();
    if (!wiring) { // the window could not be made: the error policy kept the box's event loop going
        std::fputs("kelvor-firmware-manager: the main window could not be created\n", stderr);
        return 1;
    }
    mainFrm->usePlaces(&windowPlaces);
    mainFrm->show();
#ifdef __GLIBC__
    // What the about box and the window's creation freed stays with glibc's heap, in pieces it keeps
    // for later allocations; an idle window gives those pages back (a megabyte here).
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif

    const int result = RunWindow(app, *mainFrm, commands, requests);
    instance.release();
    return result;
}
