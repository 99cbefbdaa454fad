// kfm_udisks2_standin: the UDisks2 daemon as the eject tests need it, on a private bus that the test
// starts. It owns org.freedesktop.UDisks2 and serves one block device with a file system on one drive:
// the Manager's ResolveDevice, Properties.Get of the block's Drive and the drive's CanPowerOff,
// Filesystem.Unmount and Drive.PowerOff. Each call is printed as one JSON line before it is answered,
// {"ready":true} once the name is owned. It ends when its standard input closes (the test is gone)
// or after two minutes.
//
//   kfm_udisks2_standin --bus ADDRESS --device /dev/sdx1 [--no-power-off] [--no-drive] [--busy TEXT]
//                       [--unmount-error TEXT] [--power-off-error TEXT] [--silent METHOD]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Object paths of the manager, block and drive all lie under this root, and the virtual object is
// registered here with SubPath so that it receives calls for every path below it.
const QString Root = QStringLiteral("/org/freedesktop/UDisks2");
// The trailing dot lets remove() strip the prefix from an interface name, so
// "org.freedesktop.UDisks2.Filesystem" becomes "Filesystem" in the printed call and in the name
// passed to answer().
const QString UDisks = QStringLiteral("org.freedesktop.UDisks2.");

// Writes one compact JSON object per line and flushes at once, so a test reading the pipe sees
// each event before the answer goes out.
void print(const QJsonObject& event)
{
    std::fputs(QJsonDocument(event).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

// Empty text in any of the string fields means that behaviour is off. The two flags default to a
// drive that can power off.
struct Setup
{
    QString device;
    bool canPowerOff = true;
    bool drive = true;
    QString busy;
    QString unmountError;
    QString powerOffError;
    // Compared with the D-Bus member name, so "Unmount" silences Filesystem.Unmount. That call is
    // still printed but gets no reply.
    QString silent; // a method left without an answer
};

class StandIn final : public QDBusVirtualObject
{
public:
    // m_setup is declared before m_block and m_drive, so it is already filled when they read it.
    // For "/dev/sdx1" the block path is Root + "/block_devices/sdx1". With --no-drive the drive
    // path is "/", which answer() then reports as the block's Drive.
    explicit StandIn(Setup setup)
        : m_setup(std::move(setup)),
          m_block(Root + QStringLiteral("/block_devices/") + QFileInfo(m_setup.device).fileName()),
          m_drive(m_setup.drive ? Root + QStringLiteral("/drives/Kelvor_Stick_4C530001") : QStringLiteral("/"))
    {}

    QString introspect(const QString&) const override { return {}; }

    // Always returns true, so no call falls through to a Qt-generated error, and a silenced call
    // stays unanswered.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        QString interface = message.interface();
        // Strips both prefixes, turning "org.freedesktop.DBus.Properties" into "Properties" and
        // "org.freedesktop.UDisks2.Manager" into "Manager".
        interface.remove(QStringLiteral("org.freedesktop.DBus.")).remove(UDisks);
        const QList<QVariant> args = message.arguments();
        // The printed subject is normally the object path. ResolveDevice prints the requested
        // device path instead, and Get prints the path plus the short property name, for example
        // ".../block_devices/sdx1 Block.Drive".
        QString what = message.path();
        if (member == QLatin1String("ResolveDevice"))
            what = qdbus_cast<QVariantMap>(args.value(0)).value(QStringLiteral("path")).toString();
        else if (member == QLatin1String("Get"))
            what = message.path() + QLatin1Char(' ') + args.value(0).toString().remove(UDisks) + QLatin1Char('.') +
                   args.value(1).toString();
        QJsonObject event{{QStringLiteral("call"), interface + QLatin1Char('.') + member + QLatin1Char(' ') + what}};
        // Only these two calls carry an options dictionary as their first argument, and the tests
        // check its entries.
        if (member == QLatin1String("Unmount") || member == QLatin1String("PowerOff"))
            event.insert(QStringLiteral("options"),
                         QJsonObject::fromVariantMap(qdbus_cast<QVariantMap>(args.value(0))));
        print(event);

        if (member == m_setup.silent)
            return true;
        // The interface passed here is already shortened, so answer() matches on names such as
        // "Filesystem.Unmount".
        connection.send(answer(message, interface + QLatin1Char('.') + member));
        return true;
    }

private:
    // Builds the reply for one call. A call whose name or path matches none of the served cases
    // falls through to an UnknownMethod error naming both.
    QDBusMessage answer(const QDBusMessage& message, const QString& call) const
    {
        const QString path = message.path();
        const QList<QVariant> args = message.arguments();
        if (call == QLatin1String("Manager.ResolveDevice") && path == Root + QStringLiteral("/Manager")) {
            QList<QDBusObjectPath> found;
            // Only the exact device given with --device resolves. Any other path gets an empty
            // list rather than an error.
            if (qdbus_cast<QVariantMap>(args.value(0)).value(QStringLiteral("path")).toString() == m_setup.device)
                found.append(QDBusObjectPath(m_block));
            // The reply carries the list of object paths as its single value.
            return message.createReply(QVariant::fromValue(found));
        }
        // A Get for any other path or property also falls through to the final UnknownMethod
        // error.
        if (call == QLatin1String("Properties.Get")) {
            const QString property = args.value(0).toString() + QLatin1Char('.') + args.value(1).toString();
            if (path == m_block && property == UDisks + QStringLiteral("Block.Drive"))
                return message.createReply(
                    QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(m_drive)))));
            if (path == m_drive && property == UDisks + QStringLiteral("Drive.CanPowerOff"))
                return message.createReply(QVariant::fromValue(QDBusVariant(m_setup.canPowerOff)));
        }
        // --busy is checked before --unmount-error, so when both are given the caller sees
        // DeviceBusy.
        if (call == QLatin1String("Filesystem.Unmount") && path == m_block) {
            if (!m_setup.busy.isEmpty())
                return message.createErrorReply(UDisks + QStringLiteral("Error.DeviceBusy"), m_setup.busy);
            if (!m_setup.unmountError.isEmpty())
                return message.createErrorReply(UDisks + QStringLiteral("Error.Failed"), m_setup.unmountError);
            return message.createReply();
        }
        // With --no-drive, m_drive is "/", so this case needs a call on that path to match.
        if (call == QLatin1String("Drive.PowerOff") && path == m_drive) {
            if (!m_setup.powerOffError.isEmpty())
                return message.createErrorReply(UDisks + QStringLiteral("Error.Failed"), m_setup.powerOffError);
            return message.createReply();
        }
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        QStringLiteral("no %1 on %2").arg(call, path));
    }

    Setup m_setup;
    QString m_block;
    QString m_drive;
};

} // namespace

int main(int argc, char* argv[])
{
    // The valued options take their own name as description, plus a VALUE placeholder.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QStringList valued{"bus", "device", "busy", "unmount-error", "power-off-error", "silent"};
    for (const QString& name : valued)
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("VALUE")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-power-off"), QStringLiteral("CanPowerOff is false")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-drive"), QStringLiteral("the block has no drive")));
    parser.process(app);

    Setup setup;
    setup.device = parser.value(QStringLiteral("device"));
    setup.canPowerOff = !parser.isSet(QStringLiteral("no-power-off"));
    setup.drive = !parser.isSet(QStringLiteral("no-drive"));
    setup.busy = parser.value(QStringLiteral("busy"));
    setup.unmountError = parser.value(QStringLiteral("unmount-error"));
    setup.powerOffError = parser.value(QStringLiteral("power-off-error"));
    setup.silent = parser.value(QStringLiteral("silent"));

    // Connects to the test's private bus by its address. "standin" is only the local name of the
    // connection.
    QDBusConnection bus = QDBusConnection::connectToBus(parser.value(QStringLiteral("bus")), QStringLiteral("standin"));
    StandIn standIn(setup);
    // The object is registered before the name is requested, so the name is owned only once calls
    // to it can be served. Any failure prints an error line and exits with 1.
    if (!bus.isConnected() || !bus.registerVirtualObject(Root, &standIn, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))) {
        print({{QStringLiteral("error"), bus.lastError().message()}});
        return 1;
    }

    // At end of input, read() returns 0 and the program quits. Anything actually written to stdin
    // is read and discarded.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    // Printed before exec(), but calls that arrive meanwhile are queued and handled once the event
    // loop runs.
    print({{QStringLiteral("ready"), true}});
    return app.exec();
}
