#pragma once
// Colours as the settings store them: a 32-bit value that is either an RGB
// colour 0x00BBGGRR (red in the lowest byte) or a system colour, 0x80000000
// plus the system colour index. The ini file holds them as signed decimal
// integers, so system colours are negative there.
#include <cstdint>

// The system colour of an index: 0x80000000 + index, as a signed value.
constexpr std::int32_t SystemColor(int index) {
    return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

// Window background (5, stored as -2147483643) and window text (8, stored as
// -2147483640) are the default background and text colour of every element;
// button face (15) is the usual face of panels and buttons.
inline constexpr std::int32_t clWindow = SystemColor(5);
inline constexpr std::int32_t clWindowText = SystemColor(8);
inline constexpr std::int32_t clBtnFace = SystemColor(15);

// True for a system colour (high byte 0x80).
constexpr bool IsSystemColor(std::int32_t color) {
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0x80000000u;
}

// The RGB value 0x00BBGGRR to paint with. A system colour resolves to a
// fixed light desktop palette (window background white, window text black,
// button face light grey, highlight blue, tooltip pale yellow, ...); an
// unknown system colour index gives black. For an RGB colour the high byte
// is dropped and the low 24 bits are returned unchanged.
std::int32_t ResolveColor(std::int32_t color);

// Helpers for the windows: the red, green and blue bytes of a resolved
// colour, and an RGB colour from them.
constexpr int RedOf(std::int32_t rgb) { return rgb & 0xFF; }
constexpr int GreenOf(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
constexpr int BlueOf(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }
constexpr std::int32_t MakeRgb(int red, int green, int blue) {
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
