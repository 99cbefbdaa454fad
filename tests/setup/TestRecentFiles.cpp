/*
 * Tests RecentFiles, a newest-first list of up to MaxEntries paths. The list is kept per settings
 * section and stored under numbered keys such as Sys_MRU1, Sys_MRU2, through an Opener that
 * returns a settings object from TestSettings. Without a bound opener it reads and writes nothing.
 * Binding loads the current section, setSection loads the new section and emits entriesChanged,
 * and store deletes the run of keys from 1 up to the first missing number before writing the list.
 */
#include "fakes/TestSettings.h"
#include "setup/RecentFiles.h"

#include <QSignalSpy>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TestRecentFiles : public QObject
{
    Q_OBJECT

    static RecentFiles::Opener openerOf(const TestSettings& settings)
    {
        // The opener holds settings by reference, so the TestSettings must outlive the list.
        return [&settings] { return settings.open(); };
    }

private slots:
    void addKeepsNewestFirstWithoutDuplicates()
    {
        RecentFiles list;
        list.add("/a/One.kvpf");
        list.add("/a/Two.kvpf");
        // Duplicates are matched ignoring case; the new spelling moves to the front and the old
        // entry goes.
        list.add("/A/one.KVPF");
        QCOMPARE(list.entries(), (QStringList{"/A/one.KVPF", "/a/Two.kvpf"}));
    }

    void sixteenthFileDropsTheOldest()
    {
        RecentFiles list;
        // Sixteen adds with MaxEntries 15 drop "/f/1.kvpf", the oldest.
        for (int k = 1; k <= 16; ++k)
            list.add(QString("/f/%1.kvpf").arg(k));
        QCOMPARE(list.entries().size(), RecentFiles::MaxEntries);
        QCOMPARE(list.entries().first(), QString("/f/16.kvpf"));
        QCOMPARE(list.entries().last(), QString("/f/2.kvpf"));
    }

    void storeDeletesUpToTheFirstGapThenWrites()
    {
        TestSettings settings;
        {
            auto s = settings.open();
            // Keys 1, 2 and 5 leave a gap at 3 and 4.
            for (int n : {1, 2, 5})
                s->setValue(QString("Sys_MRU%1").arg(n), QString("old%1").arg(n));
            s->setValue("Kelvor140_MRU1", "fw.bin");
        }
        RecentFiles list;
        list.setSection("Sys_MRU");
        list.bind(openerOf(settings));
        // Loading skips the gap and still reads key 5.
        QCOMPARE(list.entries(), (QStringList{"old1", "old2", "old5"}));
        list.add("old2");
        list.store();
        auto s = settings.open();
        QCOMPARE(s->value("Sys_MRU1").toString(), QString("old2"));
        QCOMPARE(s->value("Sys_MRU2").toString(), QString("old1"));
        QCOMPARE(s->value("Sys_MRU3").toString(), QString("old5"));
        QVERIFY(!s->contains("Sys_MRU4"));
        QCOMPARE(s->value("Sys_MRU5").toString(), QString("old5")); // behind the first gap: left alone
        QCOMPARE(s->value("Kelvor140_MRU1").toString(), QString("fw.bin"));
    }

    void shorterListRemovesTheRunItReplaces()
    {
        TestSettings settings;
        RecentFiles list;
        list.bind(openerOf(settings));
        list.setSection("Sys_MRU");
        list.add("only.kvpf");
        {
            auto s = settings.open(); // written meanwhile by another instance
            for (int n = 1; n <= 3; ++n)
                s->setValue(QString("Sys_MRU%1").arg(n), "other");
        }
        // Keys 1 to 3 are deleted as one run before only key 1 is written.
        list.store();
        auto s = settings.open();
        QCOMPARE(s->value("Sys_MRU1").toString(), QString("only.kvpf"));
        QVERIFY(!s->contains("Sys_MRU2"));
        QVERIFY(!s->contains("Sys_MRU3"));
    }

    void sectionsFollowTheSwitch()
    {
        TestSettings settings;
        RecentFiles list;
        list.bind(openerOf(settings));
        list.setSection("Sys_MRU");
        list.add("/s/Crane.kvpf");
        list.store();
        // The new section has nothing stored yet, so it starts empty.
        list.setSection("Kelvor140_MRU");
        QVERIFY(list.entries().isEmpty());
        list.add("/fw/Kv140.bin");
        list.store();
        QSignalSpy changed(&list, &RecentFiles::entriesChanged);
        // Switching back emits once and reloads from the settings.
        list.setSection("Sys_MRU");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.entries(), QStringList{"/s/Crane.kvpf"});
        auto s = settings.open();
        QCOMPARE(s->value("Kelvor140_MRU1").toString(), QString("/fw/Kv140.bin"));
    }

    void valueWithACommaReadsBack()
    {
        TestSettings settings;
        RecentFiles list;
        list.bind(openerOf(settings));
        list.setSection("Sys_MRU");
        // The comma must survive the round trip as part of one path.
        list.add("/s/Crane, yard 2.kvpf");
        list.store();
        list.load();
        QCOMPARE(list.entries(), QStringList{"/s/Crane, yard 2.kvpf"});
    }

    void unboundReadsAndWritesNothing()
    {
        TestSettings settings;
        settings.open()->setValue("Sys_MRU1", "stored.kvpf");
        RecentFiles list;
        list.setSection("Sys_MRU");
        // Unbound, the stored entry is not loaded.
        QVERIFY(list.entries().isEmpty());
        list.add("mine.kvpf");
        list.store();
        QCOMPARE(settings.open()->value("Sys_MRU1").toString(), QString("stored.kvpf"));
        list.bind(openerOf(settings));
        // Binding loads the section; the earlier "mine.kvpf" is gone.
        QCOMPARE(list.entries(), QStringList{"stored.kvpf"});
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "TestRecentFiles.moc"
