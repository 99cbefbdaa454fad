/*
 * FormShow opens the dialog on the first page with both presets and result 0. The two edit buttons
 * step forward one page each. Write runs the callback, sets WriteResult and closes; Close closes
 * and leaves the result at 0.
 */
#include "ConfigSettingLogic.h"

namespace kfm {

ConfigSettingLogic::ConfigSettingLogic(std::function<void()> writeToStick) : m_writeToStick(std::move(writeToStick)) {}

void ConfigSettingLogic::FormShow()
{
    m_open = true;
    m_result = 0;
    m_page = RelayOnTempSettingSlider;
    RelayOnTemp = RelayOnPreset;
    RelayOffTemp = RelayOffPreset;
}

void ConfigSettingLogic::RelayOnTempEDTClickBtn()
{
    m_page = RelayOffTempSettingSlider;
}

void ConfigSettingLogic::RelayOffTempEDTClickBtn()
{
    m_page = MakeDFUSlider;
}

void ConfigSettingLogic::WriteToStickGBClick()
{
    if (m_writeToStick)
        m_writeToStick();
    // The result is set after the callback returns, and also when no callback was given.
    m_result = WriteResult;
    m_open = false;
}

void ConfigSettingLogic::CloseGBClick()
{
    m_open = false;
}

} // namespace kfm
