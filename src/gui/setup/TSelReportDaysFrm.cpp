/*
 * Shows a modal dialog with seven weekday check boxes, Sunday first, for a 16-bit day mask.
 * selectDays ticks the boxes from the caller's mask and points m_days at that variable for as long
 * as exec runs. Each click then sets or clears that day's BitValues bit directly in the caller's
 * variable. So changes need no OK and are kept however the dialog is closed.
 */
#include "TSelReportDaysFrm.h"

#include "gui/widgets/WindowPlacement.h"
#include "shell/WordBits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace kfm {

namespace {
const char* const DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}

TSelReportDaysFrm::TSelReportDaysFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelReportDaysFrm"));
    setWindowTitle(QStringLiteral("Select Report Days"));
    auto* group = new QGroupBox(QStringLiteral("Select Report Days"), this);
    group->setObjectName(QStringLiteral("ReportWeekDaysRG"));
    auto* boxes = new QVBoxLayout(group);
    for (int i = 0; i < 7; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(DayNames[i]), group);
        box->setObjectName(QStringLiteral("ReportWeekDaysRG%1").arg(i));
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { ReportWeekDaysRGCheckBoxClick(i, checked); });
        boxes->addWidget(box);
        // Box i stands for DayNames[i] and BitValues[i]; the same index links them in selectDays
        // and in the click handler.
        m_boxes[static_cast<std::size_t>(i)] = box;
    }
    // Qt desktops do not all draw a close box on a dialog, so OK ends it the same way.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("OKGB"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(WholeTitleWidth(this));
}

void TSelReportDaysFrm::selectDays(std::uint16_t& days)
{
    for (int i = 0; i < 7; ++i)
        m_boxes[static_cast<std::size_t>(i)]->setChecked(WordBitsSet(days, BitValues[static_cast<std::size_t>(i)]));
    m_days = &days;
    KeepInFrontOfTopWindows(this);
    exec();
    // Cleared once exec returns, so a click outside selectDays changes nothing and no pointer to
    // the caller's variable outlives the call.
    m_days = nullptr;
}

void TSelReportDaysFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is placed on its owner each time it is shown, after the base class has handled
    // the show.
    PlaceOnOwner(this, parentWidget());
}

void TSelReportDaysFrm::ReportWeekDaysRGCheckBoxClick(int index, bool checked)
{
    if (!m_days || index < 0 || index >= 7)
        return;
    const std::uint16_t mask = BitValues[static_cast<std::size_t>(index)];
    checked ? SetWordBits(*m_days, mask) : ClearWordBits(*m_days, mask);
}

} // namespace kfm
