/*
 * Ejects a stick on Linux through UDisks2 on the D-Bus system bus. FindLinuxEjectTarget matches
 * the given root against the mount table and the stick selection, deciding whether it names a
 * removable drive and which device node backs it. eject then opens a fresh bus connection and
 * resolves that node to a UDisks2 block object. It looks up the block's drive and whether that
 * drive can power off, syncs the volume, unmounts it and, when it can, powers the drive off. A
 * failed or timed-out call ends the sequence with a message from EjectTexts.
 */
#include "platform/linux/UDisks2StickEjector.h"

#include "usb/EjectTexts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kfm {

namespace T = EjectTexts;

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString ManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QString normalRoot(const QString& root)
{
    // Cleaning turns "/media/x/" into "/media/x"; the canonical form also resolves links to match
    // the kernel's mount point, and the cleaned one serves when the path cannot be resolved.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(root));
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

QString deviceOf(const StickMount& stick, const LinuxStickPaths& paths)
{
    const QString& source = stick.mount.source;
    // Only a source under /dev names a device node; otherwise the node is built from the kernel
    // name sysfs gave.
    if (source.startsWith(QLatin1String("/dev/"))) {
        // A /dev/disk/by-... link names the same device as its target, which UDisks2 knows for sure.
        const QString canonical = QFileInfo(source).canonicalFilePath();
        return canonical.isEmpty() ? source : canonical;
    }
    return paths.devRoot + QLatin1Char('/') + stick.facts.name;
}

// The write path flushes each file; this also catches what another program left in the cache.
QString syncVolume(const QString& mountPoint)
{
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    // syncfs writes back the whole file system the folder lies on; errno is saved before close can
    // change it.
    const int synced = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? QString() : qt_error_string(error);
}

// A connection of its own per eject, to the bus the environment names now: Qt's shared system bus
// connection would keep the first address it saw for the life of the process.
class SystemBus final
{
public:
    // A counter gives each instance its own connection name, so ejects on different threads never
    // share a connection; a set DBUS_SYSTEM_BUS_ADDRESS is used in place of the default system
    // bus.
    SystemBus()
        : m_name(QStringLiteral("kfm-eject-%1").arg(s_next++)),
          m_bus(qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")
                    ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_name)
                    : QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), m_name))
    {}
    // Closing by name ends this instance's connection only.
    ~SystemBus() { QDBusConnection::disconnectFromBus(m_name); }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    bool connected() const { return m_bus.isConnected(); }
    QString error() const { return m_bus.lastError().message(); }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& args,
                      int timeoutMs) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Service, path, interface, method);
        message.setArguments(args);
        // Blocks until a reply comes or timeoutMs passes; a timeout comes back as an error
        // message, which isTimeout recognises.
        return m_bus.call(message, QDBus::Block, timeoutMs);
    }

private:
    static inline std::atomic<int> s_next{0};
    QString m_name;
    QDBusConnection m_bus;
};

bool isError(const QDBusMessage& reply)
{
    // Anything but a method reply, whether an error or an invalid message from a lost connection,
    // counts as failure.
    return reply.type() != QDBusMessage::ReplyMessage;
}

bool isTimeout(const QDBusMessage& reply)
{
    // D-Bus reports a missing reply under either of these names.
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

// The system's words, or its error's name when it gave none.
QString words(const QDBusMessage& reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

EjectResult failed(QString message)
{
    return {EjectResult::Outcome::Failed, std::move(message)};
}

EjectResult notEjectable(QString message)
{
    return {EjectResult::Outcome::NotEjectable, std::move(message)};
}

} // namespace

LinuxEjectTarget FindLinuxEjectTarget(const QString& root, const QList<MountEntry>& mounts,
                                      const LinuxStickPaths& paths)
{
    // Normalised the same way as a mount point, so the comparisons below match.
    const QString point = normalRoot(root);
    LinuxEjectTarget target;
    target.mountPoint = point;
    // The last mount on a folder is the one in sight there.
    const MountEntry* mount = nullptr;
    // No break: the loop keeps the last match, the mount in sight.
    for (const MountEntry& entry : mounts) {
        if (entry.mountPoint == point)
            mount = &entry;
    }
    // No mount on that folder leaves the target's kind at its default.
    if (!mount)
        return target;

    const QList<StickMount> sticks = SelectStickMounts(mounts, paths.sysRoot, StickListing{true});
    const auto stick = std::find_if(sticks.cbegin(), sticks.cend(), [&](const StickMount& s) {
        // Equal device numbers as well, so a different file system stacked on the same folder is
        // not taken for the stick.
        return s.mount.mountPoint == point && s.mount.major == mount->major && s.mount.minor == mount->minor;
    });
    if (stick == sticks.cend()) {
        // A FUSE mount without a /dev source is an image file; any other mount the selection left
        // out, such as one on a system disk, cannot be ejected.
        target.kind =
            mount->fsType.startsWith(QLatin1String("fuse")) && !mount->source.startsWith(QLatin1String("/dev/"))
                ? LinuxEjectTarget::Kind::FuseImage
                : LinuxEjectTarget::Kind::NotRemovable;
        return target;
    }
    // An empty kernel name means the selection found no block device for the mount.
    if (stick->facts.name.isEmpty())
        target.kind = LinuxEjectTarget::Kind::FuseImage;
    else if (!stick->facts.removable && !stick->facts.usb)
        target.kind = LinuxEjectTarget::Kind::FixedDisk;
    else {
        target.kind = LinuxEjectTarget::Kind::Drive;
        target.device = deviceOf(*stick, paths);
    }
    return target;
}

UDisks2StickEjector::UDisks2StickEjector(LinuxStickPaths paths, int timeoutMs)
    : m_paths(std::move(paths)), m_timeoutMs(timeoutMs)
{}

EjectResult UDisks2StickEjector::eject(const QString& root)
{
    const LinuxEjectTarget target =
        FindLinuxEjectTarget(root, ParseMountInfo(ReadProcFile(m_paths.mountInfo)), m_paths);
    switch (target.kind) {
    case LinuxEjectTarget::Kind::Drive:
        break;
    case LinuxEjectTarget::Kind::NotMounted:
        return notEjectable(T::NotMounted(root));
    case LinuxEjectTarget::Kind::FuseImage:
        return notEjectable(T::FuseImage(root));
    case LinuxEjectTarget::Kind::FixedDisk:
        return notEjectable(T::FixedDisk(root));
    case LinuxEjectTarget::Kind::NotRemovable:
        return notEjectable(T::NotRemovable(root));
    }

    const SystemBus bus;
    if (!bus.connected())
        return failed(T::NoDiskService(bus.error()));
    // Rounded up for the messages: 2,500 ms gives 3 seconds.
    const int seconds = (m_timeoutMs + 999) / 1000;
    // Every failure to ask is a reason not to pull the stick.
    auto refusal = [&](const QDBusMessage& reply, QString (*text)(const QString&)) {
        // Timeouts and a missing disk service get their own messages whatever the step; other
        // errors take the step's own text.
        if (isTimeout(reply))
            return failed(T::NoAnswer(seconds));
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            return failed(T::NoDiskService(words(reply)));
        return failed(text(words(reply)));
    };

    const QDBusMessage resolved =
        bus.call(ManagerPath, ManagerInterface, QStringLiteral("ResolveDevice"),
                 {QVariantMap{{QStringLiteral("path"), target.device}}, QVariantMap{}}, m_timeoutMs);
    if (isError(resolved))
        return refusal(resolved, T::NoDiskService);
    // ResolveDevice answers a list of block objects; an empty list means UDisks2 does not know the
    // device.
    const auto blocks = qdbus_cast<QList<QDBusObjectPath>>(resolved.arguments().value(0));
    if (blocks.isEmpty())
        return notEjectable(T::UnknownToSystem(root, target.device));
    const QString block = blocks.first().path();

    // The drive is looked up before the unmount: a drive that powers off takes its objects with it.
    const QDBusMessage driveReply = bus.call(block, PropertiesInterface, QStringLiteral("Get"),
                                             {BlockInterface, QStringLiteral("Drive")}, m_timeoutMs);
    if (isError(driveReply))
        return refusal(driveReply, T::NotUnmounted);
    // The Drive property arrives wrapped in a variant; a block without a drive answers the path
    // "/".
    const QString drive =
        qvariant_cast<QDBusObjectPath>(qvariant_cast<QDBusVariant>(driveReply.arguments().value(0)).variant()).path();
    bool canPowerOff = false;
    // With no drive, or one that says it cannot power off, the stick is only unmounted.
    if (!drive.isEmpty() && drive != QLatin1String("/")) {
        const QDBusMessage canReply = bus.call(drive, PropertiesInterface, QStringLiteral("Get"),
                                               {DriveInterface, QStringLiteral("CanPowerOff")}, m_timeoutMs);
        if (isError(canReply))
            return refusal(canReply, T::NotUnmounted);
        canPowerOff = qvariant_cast<QDBusVariant>(canReply.arguments().value(0)).variant().toBool();
    }

    // Flushed while still mounted, so a failed write-back stops the eject before anything is
    // unmounted.
    if (const QString why = syncVolume(target.mountPoint); !why.isEmpty())
        return failed(T::NotFlushed(why));
    const QDBusMessage unmounted =
        bus.call(block, FilesystemInterface, QStringLiteral("Unmount"), {QVariantMap{}}, m_timeoutMs);
    if (isError(unmounted)) {
        // A busy volume gets a message of its own, distinct from other unmount failures.
        if (unmounted.errorName() == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
            return failed(T::Busy(words(unmounted)));
        return refusal(unmounted, T::NotUnmounted);
    }
    // Powered off only after a successful unmount; a failure here is reported even though the
    // volume is already unmounted.
    if (canPowerOff) {
        const QDBusMessage off =
            bus.call(drive, DriveInterface, QStringLiteral("PowerOff"), {QVariantMap{}}, m_timeoutMs);
        if (isError(off))
            return failed(T::NotPoweredOff(isTimeout(off) ? T::Silence(seconds) : words(off)));
    }
    return {EjectResult::Outcome::Ejected, T::SafeToRemove};
}

} // namespace kfm
