/*
 * Carries out the IO link window's commands on the setup's link data, and refreshes the grid model
 * after each change. Deletions map a grid row to its output through the model and ask through the
 * dialogs. They change the data only on Yes, and clearing an output resets its whole link record.
 * On a developer workstation, InitiliseData fills the outputs with random demo links drawn from a
 * random source that can be passed in.
 */
#include "IOLinkCommands.h"

#include "LinkTexts.h"

#include <random>

namespace kfm {

namespace {

// The highest input number drawn for demo links, inclusive.
constexpr int LastDemoInput = 46;

void unassign(tLinkData& link)
{
    // Resets every field of the record to its default, not only the inputs.
    link = tLinkData{};
}

// The name the IO names grid shows, with the default name beside one the user gave.
QString named(const QString& name, const QString& defaultName)
{
    if (name.isEmpty() || name == defaultName)
        return defaultName;
    return QString::fromLatin1(LinkTexts::RenamedIO).arg(name, defaultName);
}

IOLinkCommands::RandomInt systemRandom()
{
    // One engine, seeded once and shared by the copies of the returned function, so successive
    // calls continue one sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    // Both bounds are inclusive.
    return [engine](int low, int high) { return std::uniform_int_distribution<int>(low, high)(*engine); };
}

} // namespace

IOLinkCommands::IOLinkCommands(IOLinkGridModel& model, SetupData& data, Dialogs& dialogs, bool developerWorkstation,
                               RandomInt random)
    : m_model(model), m_data(data), m_dialogs(dialogs), m_developerWorkstation(developerWorkstation),
      m_random(random ? std::move(random) : systemRandom())
{}

void IOLinkCommands::DisplayRefreshGBClick()
{
    m_model.DisplayLinks();
}

void IOLinkCommands::DeleteCurrentInput1Click(int row)
{
    const int o = m_model.outputOfRow(row);
    if (o < 0)
        return;
    QList<std::uint8_t>& inputs = m_data.LinkData[o].Input;
    const qsizetype n = inputs.size();
    // The input the row shows, or -1 for a row without one.
    const int rowInput = m_model.TempInputArray().value(row, -1);
    qsizetype k = rowInput < 0 ? -1 : inputs.indexOf(std::uint8_t(rowInput));
    // An input not found in the output's list points past its end. The question then names it by
    // position, and the last input is the one removed.
    if (k < 0)
        k = n;
    const QString question = deleteInputQuestion(k < n ? inputs.at(k) : -1, int(k));
    if (m_dialogs.message(MsgKind::Information, question, Yes | No, No) != Yes)
        return;
    // With more than one input, just one is removed. Otherwise a second question decides between
    // clearing the whole link and emptying only the inputs, which leaves the output assigned.
    if (n > 1) {
        inputs.removeAt(k < n ? k : n - 1);
    } else if (m_dialogs.message(MsgKind::Confirmation, QString::fromLatin1(LinkTexts::OnlyOneInputQuestion), Yes | No,
                                 No) == Yes) {
        unassign(m_data.LinkData[o]);
    } else {
        inputs.clear();
    }
    m_model.DisplayLinks();
}

void IOLinkCommands::DeleteCurrentOutput1Click(int row)
{
    const int o = m_model.outputOfRow(row);
    if (o >= 0)
        unassignAfter(o, QString::fromLatin1(LinkTexts::DeleteOutputQuestion).arg(o + 1));
}

void IOLinkCommands::deleteLinkOfOutput(int row)
{
    const int o = m_model.outputOfRow(row);
    if (o < 0)
        return;
    const qsizetype n = m_data.LinkData[o].Input.size();
    const QString inputs = n == 0   ? QString::fromLatin1(LinkTexts::NoInputs)
                           : n == 1 ? QString::fromLatin1(LinkTexts::OneInput)
                                    : QString::fromLatin1(LinkTexts::SomeInputs).arg(n);
    unassignAfter(o, QString::fromLatin1(LinkTexts::DeleteLinkQuestion)
                         .arg(o + 1)
                         .arg(named(m_data.OutputDefs[o].IOName, IODefaultNames[OutputDefaultRow + o].Label), inputs));
}

QString IOLinkCommands::deleteInputQuestion(int input, int position) const
{
    // A row without an input, or an input past the last board (only a file can hold one), has no name:
    // its place in the group names it.
    const QString name = input >= 0 && input < InputCount
                             ? named(m_data.InputDefs[input].IOName, IODefaultNames[input].Label)
                             : QStringLiteral("Input #%1").arg(position + 1);
    return QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg(name);
}

void IOLinkCommands::unassignAfter(int output, const QString& question)
{
    if (m_dialogs.message(MsgKind::Information, question, Yes | No, No) != Yes)
        return;
    unassign(m_data.LinkData[output]);
    m_model.DisplayLinks();
}

void IOLinkCommands::InitiliseData()
{
    // Only on a developer workstation; elsewhere the data stays untouched.
    if (!m_developerWorkstation)
        return;
    for (int o = 0; o < OutputCount; ++o) {
        tLinkData& link = m_data.LinkData[o];
        // The draw runs from -4 to 6 inclusive. The 5 of those 11 values that are 0 or less leave
        // the output unassigned, with Output -1 and no inputs.
        const int count = m_random(-4, 6);
        link.Input.clear();
        if (count <= 0) {
            link.Output = -1;
            continue;
        }
        // The output number is its own index.
        link.Output = std::int8_t(o);
        for (int c = 0; c < count; ++c)
            link.Input.append(std::uint8_t(m_random(0, LastDemoInput)));
    }
    m_model.DisplayLinks();
}

} // namespace kfm
