/*
 * Tests SetupChangeTracker, which compares SetupData with its starting point whenever check is
 * called. It reports the result through isModified, emits modifiedChanged and advances generation.
 * Names, parameter values and links count as changes, while IOUpdate marks do not, and markStored
 * takes the current data as the new starting point.
 */
#include "setup/SetupChangeTracker.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace kfm;

// Declaring the metatype lets a std::function be a QTest data column.
Q_DECLARE_METATYPE(std::function<void(SetupData&)>)

class TestSetupChangeTracker : public QObject
{
    Q_OBJECT

    using Edit = std::function<void(SetupData&)>;

private slots:
    // What a save would write counts; the marks for the stick write are no part of a file.
    void whatCountsAsAChange_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("changed");
        QTest::newRow("parameter") << Edit([](SetupData& d) { d.ParmSettings[tmdSimPin].ParmValue = "1234"; }) << true;
        QTest::newRow("input name") << Edit([](SetupData& d) { d.InputDefs[5].IOName = "Hoist up"; }) << true;
        QTest::newRow("output name") << Edit([](SetupData& d) { d.OutputDefs[0].IOName = "Horn"; }) << true;
        QTest::newRow("link") << Edit([](SetupData& d) { d.LinkData[3].Output = 3; }) << true;
        QTest::newRow("parameter mark") << Edit([](SetupData& d) { d.ParmSettings[tmdSimPin].IOUpdate = true; })
                                        << false;
        QTest::newRow("name mark") << Edit([](SetupData& d) { d.InputDefs[5].IOUpdate = true; }) << false;
        QTest::newRow("same text again") << Edit([](SetupData& d) { d.InputDefs[5].IOName = d.InputDefs[5].IOName; })
                                         << false;
    }
    void whatCountsAsAChange()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, changed);
        SetupData data;
        ClearData(data);
        SetupChangeTracker tracker(data);
        QSignalSpy spy(&tracker, &SetupChangeTracker::modifiedChanged);
        // The generation moves only when a real change is found.
        const quint64 before = tracker.generation();
        edit(data);
        tracker.check();
        QCOMPARE(tracker.isModified(), changed);
        QCOMPARE(spy.count(), changed ? 1 : 0);
        QCOMPARE(tracker.generation() != before, changed);
    }

    void anEditTakenBackIsNone()
    {
        SetupData data;
        ClearData(data);
        SetupChangeTracker tracker(data);
        data.OutputDefs[2].IOName = "Slew left";
        tracker.check();
        QVERIFY(tracker.isModified());
        // ClearData gives output 2 this default name, so restoring it brings back the starting
        // content, and the tracker reports no change.
        data.OutputDefs[2].IOName = "Output #1.3";
        tracker.check();
        QVERIFY(!tracker.isModified());
    }

    void storedIsTheNewStart()
    {
        SetupData data;
        ClearData(data);
        SetupChangeTracker tracker(data);
        data.ParmSettings[tmdServerName].ParmValue = "smtp.example.org";
        tracker.check();
        QVERIFY(tracker.isModified());
        tracker.markStored(); // saved
        QVERIFY(!tracker.isModified());
        data.ParmSettings[tmdServerName].ParmValue.clear(); // now that is a change
        tracker.check();
        QVERIFY(tracker.isModified());
    }
};

QTEST_GUILESS_MAIN(TestSetupChangeTracker)
#include "TestSetupChangeTracker.moc"
