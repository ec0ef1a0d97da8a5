#pragma once
// The bridge between the settings' fonts and colours and Qt's.
//
// Settings colours are 32-bit values: RGB as 0x00BBGGRR, or a system colour
// as 0x80000000 plus the system colour index. The dialogs keep the stored
// values themselves (TLook) and convert only for painting, so a system colour
// shown in a sample is written back as the same system colour, never as the
// RGB it happened to paint as.
#include <QColor>
#include <QFont>
#include <cstdint>

#include "settings/USettings.h"

class QWidget;

// A font and a background colour as the settings store them.
struct TLook {
    TFont Font;
    std::int32_t Color = clWindow;
};

// The look of a settings element as it stands now (copies; the element is
// reloaded by the next getter call anyway).
TLook LookOf(TSettingsList& element);
// Writes a look into an element's Font and Color (no Save).
void PutLook(TSettingsList& element, const TLook& look);

// The colour a settings value paints as (system colours resolved by the
// settings' ResolveColor).
QColor PaintColor(std::int32_t color);
// An opaque Qt colour as a settings RGB value 0x00BBGGRR.
std::int32_t StoredColor(const QColor& color);

// The Qt font of a settings font: family (Windows-1251 name), size in points,
// bold, italic, underline. The text colour is not part of a QFont.
QFont PaintFont(const TFont& font);
// The settings font of a Qt font; the text colour is taken from textColor.
// The family name is kept whole (a cut name would name no font); a size Qt
// cannot express in points keeps fallbackSize.
TFont StoredFont(const QFont& font, std::int32_t textColor, int fallbackSize);

// The font of a dialog's own captions: family, falling back to a narrow
// sans-serif face where the family is missing, so that captions sized for
// the family still fit their controls. Its size is points or the system's
// normal size (the application's font), whichever is larger: type smaller
// than the rest of the desktop is hard to read.
QFont CaptionFont(const char* family, int points);

// Paints a widget with a look: font, background colour (filled), text colour.
// Children that do not set their own font and palette follow it; buttons and
// scroll bars keep their own face.
void ApplyLook(QWidget& widget, const TLook& look);
// Paints only a widget's background colour.
void ApplyBackground(QWidget& widget, std::int32_t color);
