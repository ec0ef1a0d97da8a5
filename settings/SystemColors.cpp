#include "settings/SystemColors.h"

#include <array>

namespace {
// 0xRRGGBB as people write colours; converted to 0x00BBGGRR on use.
constexpr std::array<std::uint32_t, 31> kPalette = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop
    0x99B4D1,  //  2 active caption
    0xBFCDDB,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window background
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x3399FF,  // 13 highlight
    0xFFFFFF,  // 14 highlighted text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x434E54,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot-tracked item
    0xB9D1EA,  // 27 active caption gradient
    0xD7E4F2,  // 28 inactive caption gradient
    0x3399FF,  // 29 highlighted menu item
    0xF0F0F0,  // 30 menu bar
};
}  // namespace

std::int32_t ResolveColor(std::int32_t color) {
    const auto u = static_cast<std::uint32_t>(color);
    if (!IsSystemColor(color)) return static_cast<std::int32_t>(u & 0x00FFFFFFu);
    const std::uint32_t index = u & 0x00FFFFFFu;
    if (index >= kPalette.size()) return 0;
    const std::uint32_t rgb = kPalette[index];
    return MakeRgb(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8), static_cast<int>(rgb));
}
