#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace kfm {

// Entry i holds 2^i; callers take the mask of bit i from here.
inline constexpr std::array<std::uint16_t, 16> BitValues = [] {
    std::array<std::uint16_t, 16> values{};
    for (int i = 0; i < 16; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1u << i);
    return values;
}();

inline void SetWordBits(std::uint16_t& w, std::uint16_t mask)
{
    w = static_cast<std::uint16_t>(w | mask);
}
inline void ClearWordBits(std::uint16_t& w, std::uint16_t mask)
{
    w = static_cast<std::uint16_t>(w & ~mask);
}
// True when every bit of the mask is set, so an empty mask is always set.
inline bool WordBitsSet(std::uint16_t w, std::uint16_t mask)
{
    return (w & mask) == mask;
}

// Cuts a colon-separated text into exactly four fields. Colons after the third one are kept as text
// of the last field, so nothing after them is lost and nothing is written past the four fields.
QStringList SplitColonFields(const QString& s);

} // namespace kfm
