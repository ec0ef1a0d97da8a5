// Conversions between the settings' colours and fonts and Qt's.
#include <gtest/gtest.h>

#include "ui/dialogs/StyleLook.h"

namespace {

TEST(StyleLookTest, ColoursConvertBothWays) {
    struct TCase { std::int32_t Stored; QColor Painted; };
    const std::vector<TCase> cases = {
        {0x000000FF, QColor(255, 0, 0)},
        {16447653, QColor(0xA5, 0xF8, 0xFA)},  // pale cyan
        {8388608, QColor(0, 0, 0x80)},         // navy
        {clWindow, QColor(255, 255, 255)},
        {clWindowText, QColor(0, 0, 0)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PaintColor(c.Stored), c.Painted) << c.Stored;
        if (!IsSystemColor(c.Stored)) {
            EXPECT_EQ(StoredColor(c.Painted), c.Stored);
        }
    }
}

TEST(StyleLookTest, FontRoundTripKeepsNameSizeFlagsAndTextColour) {
    const TFont stored{"Courier New", 14, true, false, true, clWindowText};
    const TFont back = StoredFont(PaintFont(stored), stored.Color, 10);
    EXPECT_EQ(back.Name, stored.Name);
    EXPECT_EQ(back.Size, 14);
    EXPECT_TRUE(back.Bold);
    EXPECT_FALSE(back.Italic);
    EXPECT_TRUE(back.Underline);
    EXPECT_EQ(back.Color, clWindowText);  // stays a system colour
}

// Families longer than 31 characters exist ("Noto Sans Inscriptional
// Parthian"); cut, the stored name would name no font at all.
TEST(StyleLookTest, FontFromQtKeepsLongFamilyNamesWholeAndSizeWithoutPoints) {
    const QString family = QString::fromUtf8("Noto Sans Inscriptional Parthian");
    QFont pixels(family);
    pixels.setPixelSize(20);
    const TFont f = StoredFont(pixels, 0, 12);
    EXPECT_EQ(f.Name, family.toStdString());
    EXPECT_EQ(f.Size, 12);
}

}  // namespace
