#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <compare>
#include <optional>

namespace kfm {

// A file version of four numbers ("1.2.0.7"), compared number by number, so 1.10 is newer than 1.9.
struct ProgramVersion
{
    std::array<quint32, 4> parts{};

    // One to four decimal numbers of 0 to 65535 between dots; missing ones are 0. Nothing else.
    static std::optional<ProgramVersion> parse(QStringView text);
    // Always four numbers.
    QString toString() const;

    auto operator<=>(const ProgramVersion&) const = default;
};

} // namespace kfm
