#include "fakes/TestComposition.h"
#include "firmware/StickContentsTexts.h"
#include "firmware/StickImage.h"
#include "usb/EjectAfterWriting.h"
#include "usb/EjectTexts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// Says what the test tells it to, and counts the sticks it was asked to eject.
struct FakeEjector final : StickEjector
{
    std::shared_ptr<QStringList> asked;
    EjectResult result;
    EjectResult eject(const QString& root) override
    {
        asked->append(root);
        return result;
    }
};

struct Composition : TestComposition
{
    std::shared_ptr<QStringList> ejected = std::make_shared<QStringList>();
    EjectResult result{EjectResult::Outcome::Ejected, EjectTexts::SafeToRemove};
    QStringList statuses;

    Composition()
    {
        logic->FormCreate();
        commands->stickTools.setEjector([this] {
            auto ejector = std::make_unique<FakeEjector>();
            ejector->asked = ejected;
            ejector->result = result;
            return ejector;
        });
        QObject::connect(&commands->stickTools, &StickTools::status, [this](const QString& s) { statuses << s; });
    }

    // The stick's parameter file, as a write of the setup at this moment makes it.
    bool writeParameters(const QString& stick)
    {
        return write(StickParameterPath(stick),
                     BuildParameterFile(ParameterLines(logic->data), logic->parmStrings.encoding));
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

} // namespace

class TestStickTools : public QObject
{
    Q_OBJECT

private slots:
    // The window's contents follow the stick while it is open, and only then; the setup's texts stand
    // beside the stick's.
    void contentsFollowTheStickWhileShown()
    {
        Composition c;
        StickTools& tools = c.commands->stickTools;
        QVERIFY(!tools.contentsEnabled());
        const QString stick = c.chooseStick();
        QVERIFY(tools.contentsEnabled());
        // The stick carries what the setup said before it changed.
        const auto writeStick = [&c, &stick](const QString& server) {
            c.logic->data.ParmSettings[tmdServerName] = {server, true};
            return Composition::write(StickParameterPath(stick),
                                      BuildParameterFile(ParameterLines(c.logic->data), c.logic->parmStrings.encoding));
        };
        QVERIFY(writeStick("smtp.old.example"));
        c.logic->data.ParmSettings[tmdServerName] = {"smtp.kelvor.example", true};

        QSignalSpy shown(&tools, &StickTools::showContents);
        tools.StickContentsClick();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(tools.contents().stickRoot, stick);
        const auto serverRow = [&tools] {
            for (const StickSlot& row : tools.contents().slotRows)
                if (row.setupText == QLatin1String("smtp.kelvor.example"))
                    return row;
            return StickSlot{};
        };
        QCOMPARE(serverRow().stickText, QStringLiteral("smtp.old.example"));
        QCOMPARE(serverRow().state, StickSlot::Differs);

        QVERIFY(writeStick("smtp.kelvor.example"));
        tools.refresh();
        QCOMPARE(serverRow().state, StickSlot::Same);

        tools.StickContentsClosed();
        QVERIFY(writeStick("changed after closing"));
        c.logic->data.ParmSettings[tmdServerName] = {"smtp.kelvor.example", true};
        tools.refresh();
        QCOMPARE(serverRow().stickText, QStringLiteral("smtp.kelvor.example"));
    }

    void contentsFollowTheSetup_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("setupText");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("state");
        QTest::newRow("a parameter's text")
            << "text" << int(tmdSystemName) << "Crane 7, north yard" << true << int(StickSlot::Differs);
        QTest::newRow("a parameter's mark")
            << "mark" << int(tmdSystemName) << "Crane 6, south yard" << false << int(StickSlot::Same);
        QTest::newRow("an input's name") << "name" << FirstInputSlot << "Hoist down" << true << int(StickSlot::Differs);
        // The names go back to their defaults, unmarked.
        QTest::newRow("a new data file") << "new" << FirstInputSlot << QString(IODefaultNames[0].Label) << false
                                         << int(StickSlot::Differs);
    }
    // While the window is open it holds the stick's file against the setup as it is now: every change
    // made through the grids, or a new data file, shows at once.
    void contentsFollowTheSetup()
    {
        QFETCH(QString, change);
        QFETCH(int, slot);
        QFETCH(QString, setupText);
        QFETCH(bool, marked);
        QFETCH(int, state);
        Composition c;
        StickTools& tools = c.commands->stickTools;
        const QString stick = c.chooseStick();
        c.logic->data.ParmSettings[tmdSystemName] = {"Crane 6, south yard", true};
        c.logic->data.InputDefs[0] = {"Hoist up", true};
        QVERIFY(c.writeParameters(stick));
        tools.StickContentsClick();
        QCOMPARE(tools.contents().slotRows.at(slot).state, StickSlot::Same);

        QSignalSpy changed(&tools, &StickTools::contentsChanged);
        ParmGridModel& parms = c.commands->parms;
        const int row = parms.rowOf(tmdSystemName);
        if (change == "text")
            QVERIFY(parms.setData(parms.index(row, ParmGridModel::ValueColumn), setupText, Qt::EditRole));
        else if (change == "mark")
            QVERIFY(parms.setData(parms.index(row, ParmGridModel::CheckColumn), Qt::Unchecked, Qt::CheckStateRole));
        else if (change == "name")
            QVERIFY(c.commands->names.setData(c.commands->names.index(1, IONamesModel::NameColumn), setupText,
                                              Qt::EditRole));
        else
            c.commands->files.NewCraneFile1Click();
        QVERIFY(!changed.isEmpty());
        const StickSlot& shown = tools.contents().slotRows.at(slot);
        QCOMPARE(shown.setupText, setupText);
        QCOMPARE(shown.setupMarked, marked);
        QCOMPARE(int(shown.state), state);

        // Closed, the window follows nothing.
        tools.StickContentsClosed();
        changed.clear();
        QVERIFY(parms.setData(parms.index(row, ParmGridModel::ValueColumn), "Crane 8", Qt::EditRole));
        QVERIFY(changed.isEmpty());
    }

    // Pulled out, the window's stick is named as such and nothing is read from its folder; plugged back
    // in, it shows again. Choosing another stick moves the window to it.
    void contentsFollowTheStickOutAndIn()
    {
        Composition c;
        StickTools& tools = c.commands->stickTools;
        const QString stick = c.chooseStick();
        c.logic->data.ParmSettings[tmdSystemName] = {"Crane 6", true};
        QVERIFY(c.writeParameters(stick));
        tools.StickContentsClick();
        const QString shown = QDir::toNativeSeparators(stick);
        QCOMPARE(tools.headline(), StickContentsTexts::StickShown(shown));
        QVERIFY(tools.contents().stickFound);

        const StickInfo info{stick, "KELVOR", "FAT32", 1 << 30}; // as chooseStick() plugged it
        QSignalSpy changed(&tools, &StickTools::contentsChanged);
        c.lister->pullOut(stick); // its folder stays behind, as a lazily unmounted one does
        QVERIFY(!changed.isEmpty());
        QCOMPARE(tools.headline(), StickContentsTexts::StickPulledOut(shown));
        QVERIFY(!tools.contents().stickFound);
        QCOMPARE(tools.contents().parameterFile.status, ParameterFileRead::Missing);
        for (const StickFirmware& f : tools.contents().firmware)
            QCOMPARE(f.comparison, FirmwareComparison::Unknown);
        QVERIFY(!tools.contentsEnabled());

        c.lister->plugIn(info);
        QCOMPARE(tools.headline(), StickContentsTexts::StickShown(shown));
        QVERIFY(tools.contents().stickFound);
        QCOMPARE(tools.contents().slotRows.at(tmdSystemName).stickText, QStringLiteral("Crane 6"));

        const QString other = c.dir.filePath("other");
        QDir().mkpath(other);
        c.lister->plugIn(StickInfo{other, "SPARE", "FAT32", 1 << 30});
        c.commands->sticks()->USBStickRGClick(1);
        QCOMPARE(tools.shownStick(), other);
        QCOMPARE(tools.headline(), StickContentsTexts::StickShown(QDir::toNativeSeparators(other)));
    }

    // The stick's commands stay enabled while a stick is chosen, whatever else comes and goes.
    void commandsFollowTheChoice()
    {
        Composition c;
        StickTools& tools = c.commands->stickTools;
        QSignalSpy changed(&tools, &StickTools::changed);
        const QString stick = c.chooseStick();
        QVERIFY(tools.contentsEnabled() && tools.ejectEnabled());
        c.lister->plugIn(StickInfo{c.dir.filePath("second"), "SPARE", "FAT32", 1 << 30});
        c.lister->otherDeviceLeaves();
        QVERIFY(tools.contentsEnabled() && tools.ejectEnabled());
        changed.clear();
        c.lister->pullOut(stick);
        QVERIFY(!tools.contentsEnabled() && !tools.ejectEnabled());
        QVERIFY(!changed.isEmpty());
    }

    // The eject says what it does and then what came of it, in status panel 3; it cannot start twice,
    // nor while the stick is written.
    void ejectReportsInStatusPanel3()
    {
        Composition c;
        StickTools& tools = c.commands->stickTools;
        QVERIFY(!tools.ejectEnabled());
        tools.EjectStickClick();
        QVERIFY(c.ejected->isEmpty()); // no stick chosen: nothing asked

        const QString stick = c.chooseStick();
        std::function<void()> finish;
        tools.runOnWorker = [&finish](std::function<void()> work, std::function<void()> done) {
            work();
            finish = std::move(done);
        };
        tools.EjectStickClick();
        QVERIFY(!tools.ejectEnabled());
        tools.EjectStickClick();
        QCOMPARE(*c.ejected, QStringList{stick});
        QCOMPARE(c.statuses, QStringList{QStringLiteral("Ejecting %1 ...").arg(QDir::toNativeSeparators(stick))});
        finish();
        QCOMPARE(c.statuses.last(), EjectTexts::SafeToRemove);
        QCOMPARE(c.logic->controls().statusPanel3, EjectTexts::SafeToRemove);
        QVERIFY(tools.ejectEnabled());

        c.result = {EjectResult::Outcome::Failed, QStringLiteral("The stick is in use (target is busy).")};
        tools.runOnWorker = {};
        tools.writeStarted();
        QVERIFY(!tools.ejectEnabled());
        tools.EjectStickClick();
        QCOMPARE(c.ejected->size(), 1);
        tools.writeEnded(false);
        tools.EjectStickClick();
        QCOMPARE(c.ejected->size(), 2);
        QCOMPARE(c.logic->controls().statusPanel3, QStringLiteral("The stick is in use (target is busy)."));
    }

    void ejectAfterWriting_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("ejects");
        QTest::newRow("asked for, write verified") << true << true << 1;
        QTest::newRow("asked for, write failed") << true << false << 0;
        QTest::newRow("not asked for") << false << true << 0;
    }
    // The option is kept with the settings, and a real write through the Tools page ends in an eject
    // only when it was read back equal and the user asked for it.
    void ejectAfterWriting()
    {
        QFETCH(bool, option);
        QFETCH(bool, verified);
        QFETCH(int, ejects);
        Composition c;
        StickTools& tools = c.commands->stickTools;
        QVERIFY(!tools.ejectAfterWriting());
        if (option)
            tools.EjectAfterWritingClick();
        QCOMPARE(EjectAfterWriting(c.info).read(), option);
        const QString stick = c.chooseStick();
        if (!verified) // the parameter file's name is taken by a folder: the write fails
            QVERIFY(QDir().mkpath(StickParameterPath(stick)));
        c.logic->AdvPagerChange(pgSysSettings);
        c.commands->USBWriteGBClick();
        QCOMPARE(c.ejected->size(), ejects);
        QVERIFY(tools.ejectEnabled());
    }
};

QTEST_GUILESS_MAIN(TestStickTools)
#include "TestStickTools.moc"
