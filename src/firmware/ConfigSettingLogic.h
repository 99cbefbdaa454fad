#pragma once

#include <functional>

namespace kfm {

// The stick configuration dialog TConfigSettingForm without its widgets: three pages, relay-on and
// relay-off temperatures preset on every showing, "Write" runs the firmware write and closes,
// "Close" closes without writing. The temperatures go nowhere: the write is the plain firmware write.
class ConfigSettingLogic final
{
public:
    enum Page { RelayOnTempSettingSlider, RelayOffTempSettingSlider, MakeDFUSlider };
    static constexpr int RelayOnPreset = 2;
    static constexpr int RelayOffPreset = -2;
    static constexpr int RelayOffMinimum = -10;
    static constexpr int WriteResult = 7;

    explicit ConfigSettingLogic(std::function<void()> writeToStick);

    void FormShow();
    void RelayOnTempEDTClickBtn();
    void RelayOffTempEDTClickBtn();
    void WriteToStickGBClick();
    void CloseGBClick();

    Page page() const { return m_page; }
    bool isOpen() const { return m_open; }
    int result() const { return m_result; }
    int RelayOnTemp = RelayOnPreset;
    int RelayOffTemp = RelayOffPreset;

private:
    std::function<void()> m_writeToStick;
    Page m_page = RelayOnTempSettingSlider;
    bool m_open = false;
    int m_result = 0;
};

} // namespace kfm
