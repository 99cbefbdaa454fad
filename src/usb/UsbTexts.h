#pragma once

#include <QLatin1String>

namespace kfm::UsbTexts {

inline constexpr QLatin1String StickGroupCaption("USB Stick");
inline constexpr QLatin1String ItemSeparator(" - ");

inline constexpr QLatin1String WriteCaptionPlain("Write To USB Stick");
inline constexpr QLatin1String WriteCaptionFat32("Write To FAT32 USB Stick");
inline constexpr QLatin1String WriteCaptionFat16("Write To FAT16 USB Stick");
// A stick of any other file system: the underscore tells it from the plain caption at a glance.
inline constexpr QLatin1String WriteCaptionOther("Write To USB_Stick");

inline constexpr QLatin1String Fat32("FAT32");
inline constexpr QLatin1String Fat16("FAT16");

} // namespace kfm::UsbTexts
