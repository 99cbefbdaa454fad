#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

#ifndef KFM_UDISKS2_STANDIN
#error "KFM_UDISKS2_STANDIN must name the stand-in: call kfm_use_udisks2_peer() from tests/peers/UDisks2Peer.cmake"
#endif

namespace kfm::test {

// A private message bus (dbus-daemon with a configuration of its own, on a socket in a temporary
// folder) and on it the UDisks2 stand-in (tests/peers/UDisks2StandIn.cpp) with one block device on
// one drive, for one test. Both are killed when this object goes, and die with the test process.
//
//     UDisks2Peer peer({.device = "/dev/sdx1", .canPowerOff = false});
//     QVERIFY2(peer.started(), qPrintable(peer.error()));
//     qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());
//     ... eject ...
//     QCOMPARE(peer.calls(), ...);
class UDisks2Peer final
{
public:
    struct Options
    {
        QString device = QStringLiteral("/dev/sdx1"); // the block device the stand-in knows
        bool canPowerOff = true;
        bool drive = true;     // false: the block's Drive is "/"
        QString busy;          // Unmount answers DeviceBusy with this text
        QString unmountError;  // Unmount answers Error.Failed with this text
        QString powerOffError; // PowerOff answers Error.Failed with this text
        QString silent;        // a method ("Unmount", ...) that gets no answer
        bool standIn = true;   // false: a bus on which nobody owns org.freedesktop.UDisks2
    };

    static inline const QString DrivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Kelvor_Stick_4C530001");
    static QString BlockPath(const QString& device)
    {
        return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + QFileInfo(device).fileName();
    }

    // Why no peer can run on this machine; empty when one can.
    static QString unavailable()
    {
        return daemon().isEmpty() ? QStringLiteral("dbus-daemon is missing (package dbus-daemon)") : QString();
    }

    explicit UDisks2Peer(const Options& options)
    {
        m_error = unavailable();
        if (!m_error.isEmpty())
            return;
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = "cannot write " + config;
            return;
        }
        // Anyone may own any name and call anything: the bus is the test's alone.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <listen>unix:path=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow user=\"*\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "    <allow send_destination=\"*\"/>\n"
                                  "    <allow receive_sender=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(m_dir.filePath("bus"))
                       .toUtf8());
        file.close();

        dieWithTest(m_daemon);
        m_daemon.start(daemon(), {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
        const QDeadlineTimer deadline(15000);
        QByteArray printed;
        while (!printed.contains('\n') && !deadline.hasExpired() && m_daemon.state() != QProcess::NotRunning) {
            m_daemon.waitForReadyRead(int(deadline.remainingTime()));
            printed += m_daemon.readAllStandardOutput();
        }
        m_address = QString::fromUtf8(printed.trimmed());
        if (m_address.isEmpty()) {
            // Its complaints (as root, that it may not raise its file limit) matter only when it failed.
            m_error = "dbus-daemon did not print its address: " + m_daemon.errorString() + " " +
                      QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return;
        }
        if (!options.standIn) {
            m_ready = true;
            return;
        }

        QStringList args{"--bus", m_address, "--device", options.device};
        if (!options.canPowerOff)
            args << "--no-power-off";
        if (!options.drive)
            args << "--no-drive";
        if (!options.busy.isEmpty())
            args << "--busy" << options.busy;
        if (!options.unmountError.isEmpty())
            args << "--unmount-error" << options.unmountError;
        if (!options.powerOffError.isEmpty())
            args << "--power-off-error" << options.powerOffError;
        if (!options.silent.isEmpty())
            args << "--silent" << options.silent;
        dieWithTest(m_standIn);
        m_standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_standIn.start(QStringLiteral(KFM_UDISKS2_STANDIN), args);
        while (!m_ready && !deadline.hasExpired() && m_standIn.state() != QProcess::NotRunning)
            read(int(deadline.remainingTime()));
        if (!m_ready && m_error.isEmpty())
            m_error = "the UDisks2 stand-in did not report ready: " + m_standIn.errorString();
    }

    ~UDisks2Peer()
    {
        for (QProcess* process : {&m_standIn, &m_daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    UDisks2Peer(const UDisks2Peer&) = delete;
    UDisks2Peer& operator=(const UDisks2Peer&) = delete;

    bool started() const { return m_ready; }
    QString error() const { return m_error; }
    // For DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return m_address; }

    // The calls the stand-in took so far, in order: "Manager.ResolveDevice /dev/sdx1",
    // "Properties.Get <object> Block.Drive", "Filesystem.Unmount <block>", "Drive.PowerOff <drive>".
    QStringList calls()
    {
        read(0);
        return m_calls;
    }
    // Only the calls that change something: Unmount and PowerOff.
    QStringList changes()
    {
        QStringList changing;
        for (const QString& call : calls()) {
            if (call.startsWith("Filesystem.") || call.startsWith("Drive."))
                changing << call;
        }
        return changing;
    }
    // The options each changing call carried, in order.
    QList<QJsonObject> options()
    {
        read(0);
        return m_options;
    }

private:
    static QString daemon()
    {
        const QString found = QStandardPaths::findExecutable("dbus-daemon");
        return found.isEmpty() ? QStandardPaths::findExecutable("dbus-daemon", {"/usr/bin", "/bin"}) : found;
    }

    // Neither process may outlive a test that crashes or is killed.
    static void dieWithTest(QProcess& process)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    // Takes in what the stand-in printed, waiting up to `ms` for the first of it.
    void read(int ms)
    {
        if (ms > 0)
            m_standIn.waitForReadyRead(ms);
        while (m_standIn.waitForReadyRead(0)) {
        }
        m_pending += m_standIn.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject event = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            if (event.contains("ready"))
                m_ready = true;
            else if (event.contains("error"))
                m_error = "the UDisks2 stand-in failed: " + event.value("error").toString();
            else if (event.contains("call"))
                m_calls << event.value("call").toString();
            if (event.contains("options"))
                m_options << event.value("options").toObject();
        }
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_standIn;
    QString m_address;
    QByteArray m_pending;
    bool m_ready = false;
    QString m_error;
    QStringList m_calls;
    QList<QJsonObject> m_options;
};

} // namespace kfm::test
