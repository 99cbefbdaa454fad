#pragma once

#include "firmware/ConfigSettingLogic.h"

#include <QDialog>

class QSpinBox;
class QStackedWidget;

namespace kfm {

// "DFU File Options": relay temperatures, then "Write" runs the firmware write and closes.
class TConfigSettingForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TConfigSettingForm(std::function<void()> writeToStick, QWidget* parent = nullptr);

    const ConfigSettingLogic& logic() const { return m_logic; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    ConfigSettingLogic m_logic;
    QStackedWidget* m_slider;
    QSpinBox* m_relayOn;
    QSpinBox* m_relayOff;
};

} // namespace kfm
