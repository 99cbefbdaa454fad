/*
 * Tests StickState, which chooses a USB stick, steps a delay-timer sequence that reads the stick's
 * file system, and drives the write button and the drive list. A Rig hands StickState a
 * FakeStickLister and keeps a raw pointer to it. run() turns a space-separated script into
 * arrivals, removals, re-orderings, timer ticks and clicks. Each test then compares the state's
 * getters, or the signals it emitted, with what is expected.
 */
#include "fakes/FakeStickLister.h"
#include "usb/StickState.h"
#include "usb/UsbTexts.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace kfm;
using kfm::test::FakeStickLister;

// Registering the type lets the phase be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(kfm::tUSBDriveReadPhase)

namespace {

// A set of fixed sticks keyed by one letter, each given as root, label, file system and size. Z
// has size 0, which the state treats as a drive without media. Any other key gives an empty
// StickInfo.
StickInfo stickNamed(const QString& key)
{
    if (key == "A")
        return {"/media/tech/KELVOR", "KELVOR", "FAT32", 4'000'000'000};
    if (key == "B")
        return {"/media/tech/DATA", "DATA", "FAT16", 500'000'000};
    if (key == "C")
        return {"/media/tech/BIG", "BIG", "exFAT", 64'000'000'000};
    if (key == "Z") // a card reader slot without a card
        return {"/media/tech/SLOT", "", "", 0};
    return {};
}

QString rootOf(const QString& key)
{
    // The root is looked up through stickNamed, so it matches the path that the state reports for
    // a chosen stick.
    return key.isEmpty() ? QString() : stickNamed(key).root;
}

struct Rig
{
    explicit Rig(const QString& present = {})
    {
        // Sticks that are already present are put into the fake before StickState is built, so the
        // state finds them at construction.
        auto lister = std::make_unique<FakeStickLister>();
        for (const QString& key : present.split(' ', Qt::SkipEmptyParts))
            lister->setSticks(lister->sticks() << stickNamed(key));
        // The raw pointer must be taken before the unique_ptr is moved. After the move, StickState
        // owns the lister, and the pointer stays valid only as long as state lives.
        fake = lister.get();
        state = std::make_unique<StickState>(std::move(lister));
    }
    // Steps: plug:<key>, pull:<key>, usb+ / usb- (any other USB device), tick, click:<index>,
    // order:<keys> (the system lists the sticks in this order from now on, e.g. order:BA), first (a file
    // open takes the first stick).
    void run(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            // The argument is everything after the first colon. It is empty for steps that have no
            // colon.
            const QString arg = step.section(':', 1);
            // Replaces the fake's whole list. The tests follow it with usb+ so that the state
            // lists the sticks again.
            if (step.startsWith("order:")) {
                StickList sticks;
                for (const QChar key : arg)
                    sticks << stickNamed(key);
                fake->setSticks(sticks);
            } else if (step == "first")
                state->USBGetFirstStick();
            else if (step.startsWith("plug:"))
                fake->plugIn(stickNamed(arg));
            else if (step.startsWith("pull:"))
                fake->pullOut(rootOf(arg));
            else if (step == "usb+")
                fake->otherDeviceArrives();
            else if (step == "usb-")
                fake->otherDeviceLeaves();
            else if (step == "tick")
                state->USBDelayTimerTimer();
            else if (step.startsWith("click:"))
                state->USBStickRGClick(arg.toInt());
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }
    FakeStickLister* fake = nullptr;
    std::unique_ptr<StickState> state;
};

// The write button captions the tests expect. Other is taken from UsbTexts rather than written out
// here.
const QString Plain = "Write To USB Stick";
const QString Fat32 = "Write To FAT32 USB Stick";
const QString Fat16 = "Write To FAT16 USB Stick";
const QString Other = UsbTexts::WriteCaptionOther;

} // namespace

class TestStickState : public QObject
{
    Q_OBJECT

private slots:
    // After a stick event, the phases run WaitReadFAT, then ReadFAT, then ReadDrv, one per tick.
    // At ReadDrv the caption follows the last file system read: FAT32 or FAT16 get their own
    // caption, anything else or nothing gets Other. ReadDrv moves on to ClrIdle only once a chosen
    // stick with media is present, and the tick after that stops the timer.
    void delaySequence_data()
    {
        QTest::addColumn<QString>("present"); // sticks plugged in before the window is made
        QTest::addColumn<QString>("script");
        QTest::addColumn<tUSBDriveReadPhase>("phase");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("drive"); // key of the chosen stick
        QTest::addColumn<QString>("fat");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<bool>("attached");
        using P = tUSBDriveReadPhase;

        // Straight after construction, the timer is running even though no stick has arrived.
        QTest::newRow("window made") << ""
                                     << "" << P::ClrIdle << Plain << false << ""
                                     << "" << true << false;
        QTest::newRow("first tick stops the timer") << ""
                                                    << "tick" << P::ClrIdle << Plain << false << ""
                                                    << "" << false << false;
        // An arrival starts the sequence again and turns the timer back on.
        QTest::newRow("arrival t=0") << ""
                                     << "tick plug:A" << P::WaitReadFAT << Plain << false << ""
                                     << "" << true << true;
        QTest::newRow("arrival t=1") << ""
                                     << "tick plug:A tick" << P::ReadFAT << Plain << false << ""
                                     << "" << true << true;
        QTest::newRow("t=2 nothing chosen, nothing read yet")
            << ""
            << "tick plug:A tick tick" << P::ReadDrv << Other << false << ""
            << "" << true << true;
        // Clicking a stick before the ticks means the read at the second tick finds FAT32 and
        // enables writing.
        QTest::newRow("t=2 FAT32 chosen before the read")
            << ""
            << "tick plug:A click:0 tick tick" << P::ReadDrv << Fat32 << true << "A"
            << "FAT32" << true << true;
        QTest::newRow("t=2 FAT16 chosen") << ""
                                          << "tick plug:B click:0 tick tick" << P::ReadDrv << Fat16 << true << "B"
                                          << "FAT16" << true << true;
        // exFAT is neither FAT32 nor FAT16, so the caption falls back to Other.
        QTest::newRow("t=2 exFAT chosen") << ""
                                          << "tick plug:C click:0 tick tick" << P::ReadDrv << Other << true << "C"
                                          << "exFAT" << true << true;
        QTest::newRow("ReadDrv waits while nothing is chosen")
            << ""
            << "tick plug:A tick tick tick tick tick" << P::ReadDrv << Other << false << ""
            << "" << true << true;
        // The stick is chosen after the read, so xUSBFat stays empty and the caption stays Other
        // when the sequence ends.
        QTest::newRow("chosen stick with media ends the sequence")
            << ""
            << "tick plug:A tick tick click:0 tick" << P::ClrIdle << Other << true << "A"
            << "" << true << true;
        QTest::newRow("then the next tick stops the timer")
            << ""
            << "tick plug:A tick tick click:0 tick tick" << P::ClrIdle << Other << true << "A"
            << "" << false << true;
        // Z has size 0, so the chosen drive has no media and ReadDrv keeps waiting.
        QTest::newRow("chosen drive without media keeps waiting")
            << ""
            << "tick plug:Z tick tick click:0 tick tick" << P::ReadDrv << Other << true << "Z"
            << "" << true << true;
        // Pulling the chosen stick clears the choice, the caption and the button, but leaves
        // xUSBFat and the running sequence as they were.
        QTest::newRow("removal forgets the choice, sequence goes on")
            << ""
            << "tick plug:A click:0 tick tick pull:A" << P::ReadDrv << Plain << false << ""
            << "FAT32" << true << false;
        // The first tick stopped the timer. usb- only lists the sticks again; A is still there, so
        // the choice is kept and the sequence is not restarted.
        QTest::newRow("removal of another device keeps a stick still plugged")
            << "A"
            << "tick click:0 usb-" << P::ClrIdle << Plain << true << "A"
            << "" << false << false;
        // Unlike usb-, a device arrival restarts the sequence, just as a stick arrival does, and
        // the choice is kept.
        QTest::newRow("other device arrival rebuilds like a stick")
            << "A"
            << "tick click:0 usb+" << P::WaitReadFAT << Plain << true << "A"
            << "" << true << true;
        // The new sequence starts at WaitReadFAT, while the Other caption from the earlier ReadDrv
        // is left as it was.
        QTest::newRow("second arrival restarts the sequence")
            << ""
            << "tick plug:A tick tick plug:B" << P::WaitReadFAT << Other << false << ""
            << "" << true << true;
        QTest::newRow("choice survives another stick's arrival")
            << ""
            << "tick plug:A click:0 plug:B" << P::WaitReadFAT << Plain << true << "A"
            << "" << true << true;
        QTest::newRow("chosen stick keeps its caption when another goes")
            << ""
            << "tick plug:A plug:B click:0 tick tick pull:B" << P::ReadDrv << Fat32 << true << "A"
            << "FAT32" << true << false;
        // A was pulled and C was never chosen, so the second tick shows the caption for the FAT32
        // value kept from A, with writing still off.
        QTest::newRow("file system read last decides after a removal")
            << ""
            << "tick plug:A click:0 tick tick pull:A plug:C tick tick" << P::ReadDrv << Fat32 << false << ""
            << "FAT32" << true << true;
    }
    void delaySequence()
    {
        QFETCH(QString, present);
        QFETCH(QString, script);
        QFETCH(tUSBDriveReadPhase, phase);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(QString, drive);
        QFETCH(QString, fat);
        QFETCH(bool, timer);
        QFETCH(bool, attached);

        // Each row gets a fresh Rig. drive is compared through rootOf, so an empty key means
        // nothing is chosen.
        Rig rig(present);
        rig.run(script);
        const StickState& s = *rig.state;
        QCOMPARE(s.USBDriveReadPhase(), phase);
        QCOMPARE(s.writeCaption(), caption);
        QCOMPARE(s.writeEnabled(), enabled);
        QCOMPARE(s.xUSBDrv(), rootOf(drive));
        QCOMPARE(s.xUSBFat(), fat);
        QCOMPARE(s.delayTimerActive(), timer);
        QCOMPARE(s.USBAttached(), attached);
    }

    // The chosen stick stays chosen, and shown selected, while it is listed, whatever else comes and
    // goes; the write button is enabled exactly while a stick is chosen.
    void choiceFollowsTheStick_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("drive");
        // Only signals emitted after the opening tick are counted.
        QTest::addColumn<int>("choices"); // choiceChanged signals

        QTest::newRow("nothing chosen") << "plug:A plug:B tick tick tick" << -1 << "" << 0;
        QTest::newRow("a second stick arrives") << "plug:A click:0 plug:B" << 0 << "A" << 1;
        QTest::newRow("the list is rebuilt after the read") << "plug:A click:0 tick tick tick" << 0 << "A" << 1;
        QTest::newRow("a system USB event re-lists") << "plug:A click:0 usb+ usb- usb- tick tick" << 0 << "A" << 1;
        // The choice follows A to its new place in the list, index 1.
        QTest::newRow("another stick listed before it") << "plug:A click:0 order:BA usb+" << 1 << "A" << 1;
        QTest::newRow("another stick goes") << "plug:A plug:B click:1 pull:A" << 0 << "B" << 1;
        // Two changes: one for choosing B and one for losing it.
        QTest::newRow("the chosen stick goes") << "plug:A plug:B click:1 pull:B" << -1 << "" << 2;
        // The root comes back, but on Windows a drive letter is given to whatever stick comes next.
        QTest::newRow("pulled and plugged back is not chosen again") << "plug:A click:0 pull:A plug:A" << -1 << "" << 2;
        QTest::newRow("another stick clicked") << "plug:A plug:B click:0 click:1" << 1 << "B" << 2;
        // Clicking the stick that is already chosen emits no second change.
        QTest::newRow("the same stick clicked again") << "plug:A click:0 click:0" << 0 << "A" << 1;
        // The first stick means the first one listed, in plug order here, not in key order.
        QTest::newRow("a file open takes the first stick") << "plug:B plug:A first" << 0 << "B" << 1;
        // Z has no media, so no stick is taken and no change is emitted.
        QTest::newRow("no first stick: none chosen") << "plug:Z first" << -1 << "" << 0;
    }
    void choiceFollowsTheStick()
    {
        QFETCH(QString, script);
        QFETCH(int, selected);
        QFETCH(QString, drive);
        QFETCH(int, choices);
        Rig rig;
        // The first tick stops the timer before the spy is attached, so its effects are not
        // counted.
        rig.run("tick");
        QSignalSpy choiceChanges(rig.state.get(), &StickState::choiceChanged);
        rig.run(script);
        const StickState& s = *rig.state;
        QCOMPARE(s.selectedIndex(), selected);
        QCOMPARE(s.xUSBDrv(), rootOf(drive));
        // selectedIndex is a position in ADriveList, so both must name the same root.
        if (selected >= 0)
            QCOMPARE(s.ADriveList().at(selected), rootOf(drive));
        QCOMPARE(s.writeEnabled(), selected >= 0);
        QCOMPARE(choiceChanges.size(), choices);
    }

    void listShowsRootAndLabel()
    {
        Rig rig;
        // The sticks are put in the fake after construction, so the state has not listed them yet.
        rig.fake->setSticks({stickNamed("A"), stickNamed("Z")});
        QSignalSpy lists(rig.state.get(), &StickState::listChanged);
        rig.state->USBStickRGClick(0); // nothing listed yet at construction: ignored
        QVERIFY(rig.state->xUSBDrv().isEmpty());

        // A device arrival makes the state list the sticks, which emits listChanged exactly once
        // with the display items.
        rig.fake->otherDeviceArrives();
        // The roots as the system writes paths (on Windows "\media\tech\KELVOR").
        const QStringList expected{QDir::toNativeSeparators("/media/tech/KELVOR") + " - KELVOR",
                                   QDir::toNativeSeparators("/media/tech/SLOT")}; // no label: no " - "
        QCOMPARE(rig.state->items(), expected);
        QCOMPARE(rig.state->ADriveList(), (QStringList{"/media/tech/KELVOR", "/media/tech/SLOT"}));
        QCOMPARE(lists.count(), 1);
        QCOMPARE(lists.at(0).at(0).toStringList(), expected);
        QCOMPARE(rig.state->selectedIndex(), -1);

        rig.state->USBStickRGClick(1);
        QCOMPARE(rig.state->selectedIndex(), 1);
        QCOMPARE(rig.state->xUSBDrv(), QString("/media/tech/SLOT"));
        // An index past the end is ignored, like the click made before anything was listed.
        rig.state->USBStickRGClick(2); // past the end: the choice stays
        QCOMPARE(rig.state->xUSBDrv(), QString("/media/tech/SLOT"));
        QCOMPARE(rig.state->selectedIndex(), 1);
    }

    void firstStick_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("first");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("one") << "B"
                             << "B";
        // Sticks are taken in the order listed, C before A. Z is skipped because its size is 0;
        // with only Z there, nothing is found.
        QTest::newRow("drive order") << "C A"
                                     << "C";
        QTest::newRow("skips a drive without media") << "Z A B"
                                                     << "A";
        QTest::newRow("only a drive without media") << "Z"
                                                    << "";
    }
    void firstStick()
    {
        QFETCH(QString, present);
        QFETCH(QString, first);
        Rig rig;
        StickList sticks;
        for (const QString& key : present.split(' ', Qt::SkipEmptyParts))
            sticks << stickNamed(key);
        rig.fake->setSticks(sticks);
        // B is chosen first. The list is then set back without B, so the result shows
        // USBGetFirstStick replacing the earlier choice, or clearing it when no stick is found.
        rig.run("plug:B click:0"); // an earlier choice is replaced
        rig.fake->setSticks(sticks);
        rig.state->USBGetFirstStick();
        QCOMPARE(rig.state->xUSBDrv(), rootOf(first));
    }

    void readFatType_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("stillListed");
        QTest::addColumn<QString>("fat");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing chosen: nothing read") << "" << true << "" << Plain << false;
        QTest::newRow("FAT32") << "A" << true << "FAT32" << Fat32 << true;
        QTest::newRow("FAT16") << "B" << true << "FAT16" << Fat16 << true;
        QTest::newRow("exFAT leaves the caption") << "C" << true << "exFAT" << Plain << true;
        QTest::newRow("chosen stick gone: empty name") << "A" << false << "" << Plain << true;
    }
    void readFatType()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, stillListed);
        QFETCH(QString, fat);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        Rig rig;
        if (!chosen.isEmpty())
            rig.run("plug:" + chosen + " click:0");
        // Writing is switched off first, so the rows show that the read itself turns the button
        // back on whenever a stick is chosen.
        rig.state->setWriteEnabled(false);
        if (!stillListed)
            rig.fake->setSticks({});
        QSignalSpy drives(rig.state.get(), &StickState::driveSelectorChanged);
        rig.state->USBReadFATType();
        QCOMPARE(rig.state->xUSBFat(), fat);
        QCOMPARE(rig.state->writeCaption(), caption);
        QCOMPARE(rig.state->writeEnabled(), enabled);
        // driveSelectorChanged is emitted once with the chosen root, even when the stick is gone,
        // and not at all when nothing is chosen.
        QCOMPARE(drives.count(), chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QCOMPARE(drives.at(0).at(0).toString(), rootOf(chosen));
    }

    void removalSignals()
    {
        Rig rig;
        rig.run("plug:A click:0");
        QSignalSpy buttons(rig.state.get(), &StickState::writeButtonChanged);
        QSignalSpy drives(rig.state.get(), &StickState::driveSelectorChanged);
        QSignalSpy lists(rig.state.get(), &StickState::listChanged);
        // Pulling the chosen stick emits one signal of each kind: the drive selector falls back to
        // QDir::rootPath(), the button goes back to Plain and is disabled, and the list becomes
        // empty.
        rig.fake->pullOut(rootOf("A"));
        QCOMPARE(drives.count(), 1);
        QCOMPARE(drives.at(0).at(0).toString(), QDir::rootPath());
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.at(0).at(0).toString(), Plain);
        QCOMPARE(buttons.at(0).at(1).toBool(), false);
        QCOMPARE(lists.count(), 1);
        QVERIFY(rig.state->items().isEmpty());
    }

    void captionSignalAfterRead()
    {
        Rig rig;
        // After these steps the phase is ReadFAT, so the next tick is the one that reads B's file
        // system.
        rig.run("tick plug:B click:0 tick");
        QSignalSpy buttons(rig.state.get(), &StickState::writeButtonChanged);
        rig.run("tick");
        // The read names the file system; the rebuild keeps the stick chosen and the button enabled.
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.at(0).at(0).toString(), Fat16);
        QCOMPARE(buttons.at(0).at(1).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestStickState)
#include "TestStickState.moc"
