#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;

namespace kfm {

// "Select Report Days": one box per weekday, bit i of the set for box i. Bits without a box are
// left as they are; every click changes the set at once, so there is nothing to cancel.
class TSelReportDaysFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TSelReportDaysFrm(QWidget* parent = nullptr);

    // Ticks the boxes from `days` and shows the dialog modally; clicks change `days` in place.
    void selectDays(std::uint16_t& days);
    void ReportWeekDaysRGCheckBoxClick(int index, bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QCheckBox*, 7> m_boxes{};
    std::uint16_t* m_days = nullptr;
};

} // namespace kfm
