// The settings file installed with the program: every style is complete,
// readable, and already in the form the program writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/TestFiles.h"
#include "platform/CodePages.h"
#include "platform/IniFile.h"
#include "settings/USettings.h"

namespace {

// Element keys that every shipped style must hold.
const char* const kElements[] = {"Panel", "PanelDialog", "PanelReply", "ReplyUser", "ReplySystem", "Log"};

// Relative luminance of an RGB colour 0x00BBGGRR (sRGB, as for contrast).
double Luminance(std::int32_t rgb) {
    // sRGB channel linearisation: low values scale linearly, and the rest follow the 2.4 power
    // curve.
    const auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(RedOf(rgb)) + 0.7152 * channel(GreenOf(rgb)) + 0.0722 * channel(BlueOf(rgb));
}

double Contrast(std::int32_t a, std::int32_t b) {
    const double la = Luminance(ResolveColor(a)), lb = Luminance(ResolveColor(b));
    // The ratio of the lighter to the darker luminance, each plus 0.05, after resolving system
    // colours. It runs from 1 for equal colours to 21 for black on white (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ShippedIniTest : public ::testing::Test {
protected:
    // A copy, so that nothing a test does can reach the source tree.
    TTempDir Dir{TTempDir::ECwd::Keep};
    std::string Path = Dir.Path("velmora.ini");
    void SetUp() override {
        // copy_file fails if the target exists; each test's fresh folder ensures it does not.
        std::filesystem::copy_file(VELMORA_SHIPPED_INI, Path);
    }
};

}  // namespace

TEST_F(ShippedIniTest, NamesTheDesignedStylesFirst) {
    TSettings s(Path);
    ASSERT_GE(s.StyleCount(), 4);
    s.SetStyleIndex(0);
    EXPECT_EQ(Cp1251ToUtf8(s.GetStyleName()), "Свой");
    s.SetStyleIndex(1);
    EXPECT_EQ(Cp1251ToUtf8(s.GetStyleName()), "Золото и Бирюза");
}

TEST_F(ShippedIniTest, IsWindows1251WithCrLfLines) {
    // Checks the source file itself, not the copy.
    const std::string bytes = ReadBytes(VELMORA_SHIPPED_INI);
    EXPECT_NE(bytes.find(Utf8ToCp1251("0=Свой\r\n")), std::string::npos);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
        ASSERT_NE(static_cast<unsigned char>(bytes[i]), 0x98) << "byte unassigned in Windows-1251 at " << i;
    }
}

TEST_F(ShippedIniTest, EveryStyleIsCompleteReadableAndInNormalForm) {
    TSettings s(Path);
    const TIniFile ini(Path);
    const std::string before = ReadBytes(Path);
    bool anyDark = false;
    for (int index = 0; index < s.StyleCount(); ++index) {
        s.SetStyleIndex(index);
        const std::string style = s.GetStyleName();
        // Invisible is what a missing StyleList entry reads as, so this catches gaps in the
        // numbering.
        ASSERT_NE(style, "Invisible") << "no name for index " << index;
        const std::string shown = Cp1251ToUtf8(style);
        for (const char* key : kElements)
            EXPECT_TRUE(ini.ValueExists("Style." + style, key)) << shown << ": " << key;

        const TSettingsList* elements[] = {&s.GetPanel(),     &s.GetPanelDialog(),  &s.GetPanelReply(),
                                           &s.GetReplyUser(), &s.GetReplySystem(), &s.GetLog()};
        for (const TSettingsList* e : elements) {
            // Each element's text colour against its own background.
            EXPECT_GE(Contrast(e->Color, e->Font().Color), 4.5) << shown << ": " << e->ElementName;
            EXPECT_GE(e->Font().Size, 8) << shown << ": " << e->ElementName;
            EXPECT_FALSE(e->Font().Name.empty()) << shown << ": " << e->ElementName;
        }
        // At least one style must have a ReplySystem background with a luminance below 0.1.
        anyDark = anyDark || Luminance(ResolveColor(s.GetReplySystem().Color)) < 0.1;
    }
    EXPECT_TRUE(anyDark) << "no dark style";

    // Rewriting every style changes nothing but the two indexes.
    for (int index = 0; index < s.StyleCount(); ++index) {
        s.SetStyleIndex(index);
        s.StoreStyle();
    }
    s.SetStyleIndex(0);
    // These setters rewrite their lines, so the bytes match only if the shipped file already holds
    // both indexes as 0 in normal form.
    s.SetStoredIndex(0);
    EXPECT_EQ(ReadBytes(Path), before);
}
