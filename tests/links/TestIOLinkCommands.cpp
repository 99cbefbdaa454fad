/*
 * Drives IOLinkCommands, the delete, refresh and random-data actions of the link window, against
 * an IOLinkGridModel over the same SetupData. FakeDialogs records each message box and answers
 * from queued replies, and ScriptedRandom supplies the random numbers. Each test fills LinkData
 * with assign, calls DisplayLinks so the model's rows match the data, and queues answers. It then
 * invokes a command with a grid row and checks the questions asked, the data and the row count.
 * Rows are one per input of each assigned output plus an empty last row, so DisplayLinks must run
 * before any command that takes a row.
 */
#include "LinkTestData.h"
#include "fakes/FakeDialogs.h"
#include "links/IOLinkCommands.h"
#include "links/LinkTexts.h"

#include <QTest>

using namespace kfm;
using Model = IOLinkGridModel;

namespace {

// Hands out queued numbers and records the ranges asked for.
struct ScriptedRandom
{
    QList<int> values;
    QList<QPair<int, int>> ranges;

    // Each call records the range asked for and takes the next queued value, so a test must queue
    // exactly as many values as the command draws. The lambda captures this, so the ScriptedRandom
    // must outlive any commands using the source.
    IOLinkCommands::RandomInt source()
    {
        return [this](int low, int high) {
            ranges.append({low, high});
            return values.takeFirst();
        };
    }
};

} // namespace

class TestIOLinkCommands : public QObject
{
    Q_OBJECT

private slots:
    // Data and dialogs are reset first because the model and the commands keep references to them.
    // The model is built before the commands, which take it by reference. The true argument
    // enables random demo data (see randomDemoDataOnlyOnDeveloperWorkstations).
    void init()
    {
        m_data = namedSetupData();
        m_dialogs = {};
        m_random = {};
        m_model = std::make_unique<Model>(m_data, m_dialogs);
        m_commands = std::make_unique<IOLinkCommands>(*m_model, m_data, m_dialogs, true, m_random.source());
    }

    void deletingADuplicatedInputRemovesItsFirstOccurrence_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("row of the first occurrence") << 0;
        QTest::newRow("row of the second occurrence") << 2;
    }
    void deletingADuplicatedInputRemovesItsFirstOccurrence()
    {
        QFETCH(int, row);
        assign(m_data, 4, {5, 9, 5}, 2);
        m_model->DisplayLinks();
        m_dialogs.setNextAnswer(Yes);
        m_commands->DeleteCurrentInput1Click(row);
        QCOMPARE(m_dialogs.texts(), QStringList{QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg("Input #1.6")});
        QCOMPARE(m_dialogs.shown[0].kind, MsgKind::Information);
        QCOMPARE(m_dialogs.shown[0].buttons, MsgButtons(Yes | No));
        QCOMPARE(m_dialogs.shown[0].defaultButton, No);
        QCOMPARE(m_data.LinkData[4].Input, (QList<std::uint8_t>{9, 5}));
        QCOMPARE(m_model->rowCount(), 3);
    }

    // Row 2 holds input 11, named Input #1.12. After both deletes output 4 has a single input, and
    // its code 5 (And = Off) is shown as code 0.
    void deleteInputOfALaterPosition()
    {
        assign(m_data, 4, {5, 9, 11}, 5);
        m_model->DisplayLinks();
        m_dialogs.setNextAnswer(Yes);
        m_commands->DeleteCurrentInput1Click(2);
        QCOMPARE(m_dialogs.texts(),
                 QStringList{QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg("Input #1.12")});
        QCOMPARE(m_data.LinkData[4].Input, (QList<std::uint8_t>{5, 9}));
        m_dialogs.setNextAnswer(Yes);
        m_commands->DeleteCurrentInput1Click(0);
        QCOMPARE(m_data.LinkData[4].Input, QList<std::uint8_t>{9});
        // Down to one input from "And = Off": the display shows "On = On".
        QCOMPARE(m_model->data(m_model->index(0, Model::ColLink)).toString(), QString("On = On"));
    }

    void answeringNoKeepsTheInput()
    {
        assign(m_data, 4, {5, 9});
        m_model->DisplayLinks();
        m_dialogs.setNextAnswer(No);
        m_commands->DeleteCurrentInput1Click(1);
        QCOMPARE(m_data.LinkData[4].Input, (QList<std::uint8_t>{5, 9}));
        // Because no answer is queued, FakeDialogs returns the default button.
        m_commands->DeleteCurrentInput1Click(1); // nothing queued: the default button No
        QCOMPARE(m_data.LinkData[4].Input, (QList<std::uint8_t>{5, 9}));
    }

    void lastInput_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("output");
        QTest::newRow("Yes unassigns the output") << int(Yes) << -1;
        QTest::newRow("No keeps the output without inputs") << int(No) << 7;
    }
    // The first answer confirms deleting input 30 (Input #3.7). Since it was the output's only
    // input, a second Confirmation question follows, with No as the default. Yes resets the whole
    // entry to a default tLinkData, whose Output is -1, and leaves only the empty row. No keeps
    // output 7 with no inputs on its own row, shown as On = Off (code 1 stays when there are no
    // inputs) and numbered 8.
    void lastInput()
    {
        QFETCH(int, answer);
        QFETCH(int, output);
        assign(m_data, 7, {30}, 1, 1, 1);
        m_model->DisplayLinks();
        m_dialogs.setNextAnswer(Yes);
        m_dialogs.setNextAnswer(MsgButton(answer));
        m_commands->DeleteCurrentInput1Click(0);
        QCOMPARE(m_dialogs.texts(), (QStringList{QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg("Input #3.7"),
                                                 "Only 1 input defined for this output - delete Input and Output?"}));
        QCOMPARE(m_dialogs.shown[1].kind, MsgKind::Confirmation);
        QCOMPARE(m_dialogs.shown[1].defaultButton, No);
        QVERIFY(m_data.LinkData[7].Input.isEmpty());
        QCOMPARE(int(m_data.LinkData[7].Output), output);
        if (output < 0) {
            QCOMPARE(m_data.LinkData[7], tLinkData{});
            QCOMPARE(m_model->rowCount(), 1);
        } else {
            QCOMPARE(m_model->rowCount(), 2);
            QCOMPARE(m_model->data(m_model->index(0, Model::ColLink)).toString(), QString("On = Off"));
            QCOMPARE(m_model->data(m_model->index(0, Model::ColOutputNo)).toString(), QString("8"));
        }
    }

    void deleteOutput_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Yes") << int(Yes) << true;
        QTest::newRow("No") << int(No) << false;
    }
    // Row 0 is output 2, rows 1 and 2 are output 8's inputs, and row 3 is empty. Row 2 selects
    // output 8, so the question names Output #9. Yes resets the entry and leaves 2 rows; No leaves
    // the data and all 4 rows. Output 2 is never touched.
    void deleteOutput()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        assign(m_data, 2, {1});
        assign(m_data, 8, {3, 4}, 3, 1, 1);
        const tLinkData before = m_data.LinkData[8];
        m_model->DisplayLinks();
        m_dialogs.setNextAnswer(MsgButton(answer));
        m_commands->DeleteCurrentOutput1Click(2);
        QCOMPARE(m_dialogs.texts(), QStringList{"Do you want to delete Output #9 ?"});
        QCOMPARE(m_dialogs.shown[0].kind, MsgKind::Information);
        QCOMPARE(m_dialogs.shown[0].defaultButton, No);
        QCOMPARE(m_data.LinkData[8], deleted ? tLinkData{} : before);
        QCOMPARE(m_model->rowCount(), deleted ? 2 : 4);
        QCOMPARE(m_data.LinkData[2].Input, QList<std::uint8_t>{1});
    }

    // Row 1 is the empty last row: neither command asks a question or changes data.
    void deleteOnTheEmptyLastRowDoesNothing()
    {
        assign(m_data, 2, {1});
        m_model->DisplayLinks();
        const tLinkDat before = m_data.LinkData;
        m_commands->DeleteCurrentInput1Click(1);
        m_commands->DeleteCurrentOutput1Click(1);
        QVERIFY(m_dialogs.shown.isEmpty());
        QVERIFY(m_data.LinkData == before);
    }

    // The model follows the data only when it is rebuilt. After assign it still has 1 row, and the
    // refresh rebuilds it to two input rows plus the empty one.
    void displayRefreshShowsTheCurrentLinks()
    {
        m_model->DisplayLinks();
        assign(m_data, 10, {1, 2});
        QCOMPARE(m_model->rowCount(), 1);
        m_commands->DisplayRefreshGBClick();
        QCOMPARE(m_model->rowCount(), 3);
    }

    // For each output one count is drawn from -4 to 6, then one input number from 0 to 46 per
    // counted input. Trace: output 0 draws count 2 and inputs 46 and 0. Outputs 1 (count 0) and 2
    // (count -4) end unassigned with no inputs, though both were assigned before. Output 3 draws
    // count 6 and takes inputs 1 to 6. Outputs 4 to 23 each draw count 1 and input o. That makes 2
    // + 6 + 20 input rows plus the empty row.
    void randomDemoData()
    {
        assign(m_data, 1, {4}, 1, 1, 1);
        assign(m_data, 2, {4});
        // Output 0: 2 inputs; output 1: 0 (unassigned); output 2: -4; output 3: 6 inputs; the rest 1 each.
        m_random.values = {2, 46, 0, 0, -4, 6, 1, 2, 3, 4, 5, 6};
        for (int o = 4; o < OutputCount; ++o)
            m_random.values << 1 << o;
        m_commands->InitiliseData();
        QVERIFY(m_random.values.isEmpty());
        for (const auto& range : m_random.ranges)
            QVERIFY(range == qMakePair(-4, 6) || range == qMakePair(0, 46));
        // One count is drawn per output, whether or not that output ends up with inputs.
        QCOMPARE(m_random.ranges.count(qMakePair(-4, 6)), OutputCount);
        QCOMPARE(m_data.LinkData[0].Input, (QList<std::uint8_t>{46, 0}));
        QCOMPARE(int(m_data.LinkData[1].Output), -1);
        QVERIFY(m_data.LinkData[1].Input.isEmpty());
        QCOMPARE(int(m_data.LinkData[1].SMS), 1); // flags and code keep their values
        QCOMPARE(int(m_data.LinkData[2].Output), -1);
        QVERIFY(m_data.LinkData[2].Input.isEmpty());
        QCOMPARE(m_data.LinkData[3].Input, (QList<std::uint8_t>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(int(m_data.LinkData[23].Output), 23);
        QCOMPARE(m_model->rowCount(), 2 + 6 + 20 + 1);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // With the flag false, the random option is unavailable, and InitiliseData draws nothing and
    // leaves LinkData as namedSetupData made it.
    void randomDemoDataOnlyOnDeveloperWorkstations()
    {
        IOLinkCommands commands(*m_model, m_data, m_dialogs, false, m_random.source());
        QVERIFY(!commands.randomDemoDataAvailable());
        commands.InitiliseData();
        QVERIFY(m_random.ranges.isEmpty());
        QVERIFY(m_data.LinkData == namedSetupData().LinkData);
    }

    // Without a source the commands use their own random numbers. Twenty runs check that an
    // unassigned output has no inputs, and an assigned one has its own index as Output and at
    // least one input. No output may have more than 6 inputs, and input 47 must never appear,
    // since inputs are drawn up to 46.
    void systemRandomStaysInRange()
    {
        IOLinkCommands commands(*m_model, m_data, m_dialogs, true);
        for (int run = 0; run < 20; ++run) {
            commands.InitiliseData();
            for (int o = 0; o < OutputCount; ++o) {
                const tLinkData& link = m_data.LinkData[o];
                QVERIFY(link.Output == -1 ? link.Input.isEmpty() : link.Output == o && !link.Input.isEmpty());
                QVERIFY(link.Input.size() <= 6);
                QVERIFY(!link.Input.contains(47));
            }
        }
    }

private:
    SetupData m_data;
    test::FakeDialogs m_dialogs;
    ScriptedRandom m_random;
    // Declared after the data and dialogs and before m_commands, so members are destroyed in the
    // order commands, model, then the objects they refer to.
    std::unique_ptr<Model> m_model;
    std::unique_ptr<IOLinkCommands> m_commands;
};

QTEST_GUILESS_MAIN(TestIOLinkCommands)
#include "TestIOLinkCommands.moc"
