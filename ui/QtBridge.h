#pragma once
// Conversions at the widget boundary: Windows-1251 byte strings to Qt's
// Unicode text and back, and the settings' fonts and colour values to Qt's.
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>

struct TFont;

// Windows-1251 bytes to text; every byte becomes its character.
QString FromWin(const std::string& bytes);
// Text to Windows-1251 bytes; a character the page lacks (emoji, other
// scripts) becomes "?", one "?" per character.
std::string ToWin(const QString& text);

// A colour value of the settings: 0x00BBGGRR, or 0x80000000 plus a system
// colour index, resolved by the settings' desktop palette (ResolveColor), so
// that every window paints a style alike.
QColor ToQColor(std::int32_t value);

// The settings' font: name, size in points, bold, italic, underline. The
// colour is not part of a QFont; use ToQColor(font.Color).
QFont ToQFont(const TFont& font);
