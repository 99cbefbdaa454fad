#pragma once

#include <QLatin1String>

namespace kfm::UsbTexts {

inline constexpr QLatin1String StickGroupCaption("USB Stick");
inline constexpr QLatin1String ItemSeparator(" - ");

inline constexpr QLatin1String WriteCaptionPlain("Write To USB Stick");
inline constexpr QLatin1String WriteCaptionFat32("Write To FAT32 USB Stick");
inline constexpr QLatin1String WriteCaptionFat16("Write To FAT16 USB Stick");
// A file system that is neither FAT32 nor FAT16 (or none read yet): the plain caption. The original's
// "Write To USB_Stick" named the same stick a third way.
inline constexpr QLatin1String WriteCaptionOther = WriteCaptionPlain;

inline constexpr QLatin1String Fat32("FAT32");
inline constexpr QLatin1String Fat16("FAT16");

} // namespace kfm::UsbTexts
