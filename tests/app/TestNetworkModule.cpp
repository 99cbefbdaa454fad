/*
 * Checks NetworkModule, which loads the network library by file name from a list of folders,
 * together with the mail, update and cloud classes that use it. One test places a missing file, a
 * plain text file, a library without the entry points or one of another build where the module is
 * looked for, and expects every command to answer with the module's own why() text. Others check
 * that nothing is loaded before a command needs it, that the module is found in the installed
 * layout and reaches a local TCP server, and that the folder beside the program is searched first.
 */
#include "app/ModuleCloudStore.h"
#include "app/ModuleMailTransport.h"
#include "app/ModuleUpdateTransport.h"
#include "app/NetworkModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// Only the file name of the built module: each test copies files into its own folders under this
// name.
const QString ModuleFile = QFileInfo(QStringLiteral(KFM_NET_MODULE_PATH)).fileName();

UpdateServer ServerAt(quint16 port)
{
    // Five-second probe and connect timeouts bound how long a failed attempt can take.
    UpdateServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.probeTimeoutSeconds = 5;
    server.connectTimeoutSeconds = 5;
    return server;
}

// What every command that needs the network answers through the module's stand-ins.
QStringList EveryCommandsAnswer(const std::shared_ptr<NetworkModule>& module, const QString& folder)
{
    // All three classes share the one module, and the test compares each of their answers with
    // that module's why().
    ModuleMailTransport mail(module);
    ModuleUpdateTransport update(module);
    // The callback answers false for any URL it is given.
    ModuleCloudStore store(module, CloudConfig{}, [](const QUrl&) { return false; });
    CloudItem item;
    item.name = QStringLiteral("app.kfwf");
    item.path = QStringLiteral("/app.kfwf");
    // Six answers in this order: mail send, update reachable, update fetch, store connect, store
    // list, store download; the update server is port 1 on the loopback address.
    return {mail.send(MailServer{}, MailMessage{}, {}),
            ErrorText(update.reachable(ServerAt(1))),
            ErrorText(update.fetch(ServerAt(1), QStringLiteral("KelvorFirmWareManager.INF"),
                                   [](const char*, qsizetype) { return true; }, {})),
            ErrorText(store.connect({})),
            ErrorText(store.list({})),
            ErrorText(store.download(item, QDir(folder).filePath(QStringLiteral("app.kfwf")), {}))};
}

bool Copy(const QString& from, const QString& to)
{
    // The target's folder is made first, since QFile::copy creates no folders; the copy also fails
    // if the target already exists.
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

} // namespace

class TestNetworkModule : public QObject
{
    Q_OBJECT

private slots:
    // Whatever is wrong with the module, each command says so in a sentence that names the file, and
    // the program goes on.
    void anUnusableModuleIsReportedByEveryCommand_data()
    {
        QTest::addColumn<QString>("fixture"); // what lies where the module should be; empty: nothing
        QTest::addColumn<QString>("because");
        // Each row gives the phrase the answer must contain for that fixture.
        QTest::newRow("missing") << QString() << "is missing (looked for in";
        QTest::newRow("no library") << QString("text") << "could not be loaded:";
        QTest::newRow("no entry points") << QString(KFM_NO_ENTRY_MODULE_PATH) << "is not the program's network module";
        QTest::newRow("another build") << QString(KFM_FOREIGN_MODULE_PATH) << "belongs to another build (0.9.0.0 ";
    }
    void anUnusableModuleIsReportedByEveryCommand()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, because);
        QTemporaryDir program;
        const QString module = program.filePath(ModuleFile);
        // "text" is not a path: a plain text file is written under the module's name, and loading
        // it must fail.
        if (fixture == QStringLiteral("text")) {
            QFile text(module);
            QVERIFY(text.open(QIODevice::WriteOnly));
            QVERIFY(text.write("not a library\n") > 0);
        } else if (!fixture.isEmpty()) {
            QVERIFY(Copy(fixture, module));
        }
        // The search list is the program folder plus a folder relative to it; only the program
        // folder holds the fixture here.
        const auto network = std::make_shared<NetworkModule>(
            ModuleFile, NetworkModule::Folders(program.path(), QStringLiteral("../lib/kelvor-firmware-manager")));

        const QStringList answers = EveryCommandsAnswer(network, program.path());
        // One answer for each of the six commands.
        QCOMPARE(answers.size(), 6);
        for (const QString& answer : answers) {
            QVERIFY2(answer.contains(because), qPrintable(answer));
            QVERIFY2(answer.contains(ModuleFile), qPrintable(answer));
            // Every command answers exactly the module's why(), so the cause is worded in one
            // place.
            QCOMPARE(answer, network->why());
        }
        // The failed download leaves no file behind.
        QVERIFY(!QFileInfo::exists(program.filePath(QStringLiteral("app.kfwf"))));
    }

    // The stand-ins ask for the module only when a command needs it: what a store not made yet would
    // answer needs no module.
    void nothingIsLoadedBeforeACommandNeedsIt()
    {
        QTemporaryDir program;
        // Only the empty program folder is searched, so any load attempt finds nothing.
        const auto network = std::make_shared<NetworkModule>(ModuleFile, QStringList{program.path()});
        ModuleMailTransport mail(network);
        ModuleUpdateTransport update(network);
        ModuleCloudStore store(network, CloudConfig{}, [](const QUrl&) { return false; });
        // These three calls answer without the module: why() is still empty afterwards.
        QCOMPARE(ErrorText(store.saveTokens()), QString());
        store.disconnect();
        QVERIFY(store.connected());
        QCOMPARE(network->why(), QString()); // not tried yet
        // connect() is the first call that needs the module; it fails, and why() now says the file
        // is missing.
        QVERIFY(!ErrorText(store.connect({})).isEmpty());
        QVERIFY(network->why().contains(QStringLiteral("is missing")));
    }

    // Installed by the system, the program and its module sit in different folders; the program finds
    // the module from its own folder, and the module's transport reaches a real server.
    void theModuleIsFoundWhereTheSystemInstallPutsIt()
    {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // The program folder is bin, and the module goes into the installed relative folder below
        // it.
        QVERIFY(Copy(QStringLiteral(KFM_NET_MODULE_PATH),
                     QDir(bin).filePath(QStringLiteral(KFM_NET_MODULE_INSTALLED "/")) + ModuleFile));
        const auto network = std::make_shared<NetworkModule>(
            ModuleFile, NetworkModule::Folders(bin, QStringLiteral(KFM_NET_MODULE_INSTALLED)));
        // services() loads the module; when it fails, why() holds the reason shown on failure.
        QVERIFY2(network->services(), qPrintable(network->why()));

        // Two local servers: one keeps listening, the other is closed once its port is known, so
        // that port refuses connections.
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();

        ModuleUpdateTransport update(network);
        // Reaching the listening port gives an empty error.
        QCOMPARE(ErrorText(update.reachable(ServerAt(listening.serverPort()))), QString());
        const QString refused = ErrorText(update.reachable(ServerAt(closedPort)));
        QVERIFY(!refused.isEmpty());
        // The refused port gives an error about the connection, not about the module.
        QVERIFY2(!refused.contains(QStringLiteral("module")), qPrintable(refused));
    }

    // Beside the program comes first: a portable folder uses its own module, not one a system install
    // left elsewhere.
    void theModuleBesideTheProgramComesFirst()
    {
        QTemporaryDir prefix;
        // The foreign-build library lies beside the program and the working module lies in the
        // relative folder; loading must fail on the first.
        QVERIFY(Copy(QStringLiteral(KFM_FOREIGN_MODULE_PATH), prefix.filePath(QStringLiteral("bin/")) + ModuleFile));
        QVERIFY(Copy(QStringLiteral(KFM_NET_MODULE_PATH),
                     prefix.filePath(QStringLiteral("lib/kelvor-firmware-manager/")) + ModuleFile));
        NetworkModule network(ModuleFile, NetworkModule::Folders(prefix.filePath(QStringLiteral("bin")),
                                                                 QStringLiteral("../lib/kelvor-firmware-manager")));
        QVERIFY(!network.services());
        // why() names the file beside the program, in native separators.
        QVERIFY2(network.why().contains(QDir::toNativeSeparators(prefix.filePath(QStringLiteral("bin/")) + ModuleFile)),
                 qPrintable(network.why()));
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "TestNetworkModule.moc"
