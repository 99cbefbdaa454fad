#pragma once

#include "setup/SetupData.h"

// Setup data with default names and a few links, as the link window tests start from.
inline kfm::SetupData namedSetupData()
{
    kfm::SetupData data;
    kfm::ClearData(data);
    return data;
}

inline void assign(kfm::SetupData& data, int output, QList<std::uint8_t> inputs, int code = 0, int sms = 0,
                   int report = 0)
{
    data.LinkData[output] = {inputs, std::int8_t(output), std::uint8_t(code), std::uint8_t(sms), std::uint8_t(report)};
}
