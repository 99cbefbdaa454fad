/*
 * Tests EjectVetoReason, which turns a veto type number and an optional name into a sentence, and
 * EjectTexts::Vetoed, which wraps that sentence for the status bar. A table of rows pins each
 * exact sentence. A loop over the whole EjectVeto range checks that every known type gets a
 * distinct sentence of its own that carries the name.
 */
#include "usb/EjectTexts.h"
#include "usb/EjectVeto.h"

#include <QTest>

using namespace kfm;

// Windows' veto types and names as CM_Request_Device_EjectW hands them back (values of cfg.h), turned
// into the sentence the status bar shows.
class TestEjectVeto : public QObject
{
    Q_OBJECT

private slots:
    // Types 0 to 13 have sentences of their own. Any other number, such as 14 or -1, falls back to
    // "Windows refused (reason N)", and ": name" is added only when a name is given.
    void reasons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open handle") << 5 << "STORAGE\\Volume\\{6e2f1a34-1d2b-11ee-a1b2-806e6f6e6963}#0000000000100000"
                                     << "a program still has a file on the stick open "
                                        "(STORAGE\\Volume\\{6e2f1a34-1d2b-11ee-a1b2-806e6f6e6963}#0000000000100000)";
        QTest::newRow("program") << 3 << "C:\\Windows\\explorer.exe"
                                 << "the program C:\\Windows\\explorer.exe is still using the stick";
        QTest::newRow("service") << 4 << "WSearch"
                                 << "the service WSearch is still using the stick";
        QTest::newRow("driver") << 7 << "USBSTOR"
                                << "the driver USBSTOR refused";
        QTest::newRow("device not removable") << 10 << "USB\\VID_0781&PID_5581\\4C530001"
                                              << "the device USB\\VID_0781&PID_5581\\4C530001 may not be switched off";
        // When the name is empty, a type's sentence leaves the name out altogether, with no empty
        // brackets or placeholder.
        QTest::newRow("rights, nothing named") << 12 << ""
                                               << "this user may not eject it";
        QTest::newRow("unknown, nothing named") << 0 << ""
                                                << "Windows refused without saying why";
        // Surrounding spaces and the newline are trimmed from the name before it is placed in the
        // sentence.
        QTest::newRow("name padded") << 4 << "  WSearch\n"
                                     << "the service WSearch is still using the stick";
        QTest::newRow("already removed") << 13 << ""
                                         << "the device has already been removed";
        QTest::newRow("newer than this list") << 14 << "X1"
                                              << "Windows refused (reason 14): X1";
        QTest::newRow("negative") << -1 << ""
                                  << "Windows refused (reason -1)";
        // The name goes in as plain text, so a "%1" inside it stays exactly as given.
        QTest::newRow("a name with a placeholder") << 3 << "tool%1.exe"
                                                   << "the program tool%1.exe is still using the stick";
    }
    void reasons()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QCOMPARE(EjectVetoReason(type, name), reason);
    }

    // Every type Windows names has a sentence of its own, with the name in it when there is one.
    void everyKnownTypeHasItsOwnSentence()
    {
        QSet<QString> seen;
        // Steps through the enum as ints from Unknown to AlreadyRemoved, so this relies on those
        // values running without gaps.
        for (int type = int(EjectVeto::Unknown); type <= int(EjectVeto::AlreadyRemoved); ++type) {
            const QString named = EjectVetoReason(type, "NAME-X");
            QVERIFY2(named.contains("NAME-X"), qPrintable(named));
            QVERIFY2(!named.startsWith("Windows refused ("), qPrintable(named));
            // The set collects each sentence seen so far, so two types sharing one sentence fail
            // here.
            QVERIFY2(!seen.contains(named), qPrintable(named));
            seen.insert(named);
            // With no name, no unfilled "%1" may be left behind in the sentence.
            QVERIFY(!EjectVetoReason(type, {}).contains("%1"));
        }
    }

    void statusText()
    {
        // Vetoed puts "Not safe to remove: " in front of the reason, unchanged.
        QCOMPARE(EjectTexts::Vetoed(EjectVetoReason(int(EjectVeto::WindowsApp), "notepad.exe")),
                 QString("Not safe to remove: the program notepad.exe is still using the stick"));
    }
};

QTEST_GUILESS_MAIN(TestEjectVeto)
#include "TestEjectVeto.moc"
