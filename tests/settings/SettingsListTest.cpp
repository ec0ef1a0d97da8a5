// One element of one style: reading its entry field by field and writing it
// back in normal form.
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "platform/CodePages.h"
#include "platform/IniFile.h"
#include "settings/USettings.h"

namespace {

// Load falls back to these when a colour field is missing, empty or unreadable, and Save writes
// them as these signed decimals.
constexpr std::int32_t kWindow = -2147483643;      // window background as stored
constexpr std::int32_t kWindowText = -2147483640;  // window text as stored

// Members are built in declaration order, and that order matters here: Path needs Dir, Ini needs
// Path, and the ReplyUser element needs Ini.
class SettingsListTest : public ::testing::Test {
protected:
    TTempDir Dir{TTempDir::ECwd::Keep};
    std::string Path = Dir.Path("s.ini");
    TIniFile Ini{Path};
    TSettingsList Element{Ini, "ReplyUser"};

    // Loads the element from a file whose style "T" holds value as its entry
    // (no entry at all for "<none>"), starting from a font named "Before".
    void LoadFrom(const std::string& value) {
        WriteBytes(Path, value == "<none>" ? "[Style.T]\r\nOther=1\r\n"
                                           : "[Style.T]\r\nReplyUser=" + value + "\r\n");
        Element.StyleName = "T";
        // Non-default start values show what Load resets. In these cases every field is reset
        // except the name, which stays Before when the name field is empty (",14"), while an
        // absent or empty entry gives MS Sans Serif.
        Element.Font() = TFont{"Before", 99, true, true, true, 77};
        Element.Color = 66;
        Element.Load();
    }
};

}  // namespace

TEST(SettingsListCreate, StartsUndefinedWithDefaultsAndReadsNothing) {
    TTempDir dir{TTempDir::ECwd::Keep};
    TIniFile ini(dir.Path("none.ini"));
    const TSettingsList e(ini, "Log");
    EXPECT_EQ(e.ElementName, "Log");
    EXPECT_EQ(e.StyleName, "Undefined");
    EXPECT_EQ(e.Color, kWindow);
    EXPECT_EQ(e.Font().Color, kWindowText);
    EXPECT_EQ(e.Font().Name, TFont{}.Name);
    // An empty folder shows that building the element created no file.
    EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SettingsListTest, LoadReadsEveryFieldWithItsDefault) {
    struct Case {
        std::string value;
        std::string name;
        int size;
        bool bold, italic, underline;
        std::int32_t color, fontColor;
    };
    // From the cases: a flag is true when it reads as the integer 1 ($1, 0x1, 01, +1, "1 "), and
    // false for 2, -1 or yes. Numbers take $ and 0x hex ($C gives 12). Fields are trimmed and
    // those past the seventh are dropped. An unquoted name with blanks keeps its first word (MS).
    const Case cases[] = {
        {"<none>", "MS Sans Serif", 10, false, false, false, kWindow, kWindowText},
        {"", "MS Sans Serif", 10, false, false, false, kWindow, kWindowText},
        {"Verdana,12,1", "Verdana", 12, true, false, false, kWindow, kWindowText},
        {"MS Sans Serif,10", "MS", 10, false, false, false, kWindow, kWindowText},
        {"\"MS Sans Serif\",10,0,0,0,-2147483643,-2147483640", "MS Sans Serif", 10, false, false, false,
         kWindow, kWindowText},
        {"Verdana,10,1,0,0,16447653,8388608", "Verdana", 10, true, false, false, 16447653, 8388608},
        {"A,10,2,yes,1", "A", 10, false, false, true, kWindow, kWindowText},
        {"A,10,$1,0x1,01", "A", 10, true, true, true, kWindow, kWindowText},
        {"A,10,+1,1 ,-1", "A", 10, true, true, false, kWindow, kWindowText},
        {"A,abc", "A", 10, false, false, false, kWindow, kWindowText},
        {"A,$C", "A", 12, false, false, false, kWindow, kWindowText},
        {"A,10,0,0,0,$FF,0x10", "A", 10, false, false, false, 255, 16},
        {"A,10,0,0,0,$FFFFFFFF,x80000008", "A", 10, false, false, false, -1, kWindowText},
        {"A,10,0,0,0,2147483648,red", "A", 10, false, false, false, kWindow, kWindowText},
        {"A,10,0,0,0,,", "A", 10, false, false, false, kWindow, kWindowText},
        {"A,11,1,1,1,5,6,7,8", "A", 11, true, true, true, 5, 6},
        {"  Verdana ,  14 , 1 ", "Verdana", 14, true, false, false, kWindow, kWindowText},
        {",14", "Before", 14, false, false, false, kWindow, kWindowText},
        {"\"\",14", "Before", 14, false, false, false, kWindow, kWindowText},
        {"\"\"\"Quoted\"\" Name, Inc\",9", "\"Quoted\" Name, Inc", 9, false, false, false, kWindow,
         kWindowText},
        {"\"Arial\"", "Arial", 10, false, false, false, kWindow, kWindowText},  // whole value unquoted first
    };
    // $FFFFFFFF wraps to -1, but decimal 2147483648, one past the int32 maximum, is unreadable and
    // gives the window default.
    for (const auto& c : cases) {
        LoadFrom(c.value);
        const TFont& f = Element.Font();
        EXPECT_EQ(f.Name, c.name) << c.value;
        EXPECT_EQ(f.Size, c.size) << c.value;
        EXPECT_EQ(f.Bold, c.bold) << c.value;
        EXPECT_EQ(f.Italic, c.italic) << c.value;
        EXPECT_EQ(f.Underline, c.underline) << c.value;
        EXPECT_EQ(Element.Color, c.color) << c.value;
        EXPECT_EQ(f.Color, c.fontColor) << c.value;
    }
}

// Normal form, per the expected values: seven fields, flags as 0 or 1, signed decimals ($FAF8A5
// becomes 16447653), no blanks and no extra fields. Quotes go only around a name with a blank,
// comma or quote, with inner quotes doubled.
TEST_F(SettingsListTest, LoadThenSaveWritesTheNormalForm) {
    struct Case {
        std::string value;  // "<none>": no entry
        std::string saved;
    };
    const Case cases[] = {
        {"<none>", "\"MS Sans Serif\",10,0,0,0,-2147483643,-2147483640"},
        {"Verdana,12,1", "Verdana,12,1,0,0,-2147483643,-2147483640"},
        {"Verdana, 10 ,$1,0,0,$FAF8A5,0x800000", "Verdana,10,1,0,0,16447653,8388608"},
        {"A,10,0,0,0,$FF,x80000008", "A,10,0,0,0,255,-2147483640"},
        {"A,11,1,1,1,5,6,7,8", "A,11,1,1,1,5,6"},
        {"\"a,b\",1", "\"a,b\",1,0,0,0,-2147483643,-2147483640"},
        {"\"say \"\"hi\"\"\",1", "\"say \"\"hi\"\"\",1,0,0,0,-2147483643,-2147483640"},
    };
    for (const auto& c : cases) {
        LoadFrom(c.value);
        Element.Save();
        EXPECT_EQ(Ini.ReadString("Style.T", "ReplyUser", ""), c.saved) << c.value;
        // Loading and saving the normalised entry again must leave the bytes as they are, so the
        // normal form is a fixed point of Load and Save.
        const std::string once = ReadBytes(Path);
        Element.Load();
        Element.Save();
        EXPECT_EQ(ReadBytes(Path), once) << "second pass changed " << c.value;
    }
}

// Round trip for names with blanks, commas, quotes and Windows-1251 letters, a negative size and
// INT32_MIN, all under a style whose own name is non-ASCII.
TEST_F(SettingsListTest, SavedFontsReadBackUnchanged) {
    const TFont fonts[] = {
        {"Verdana", 12, true, false, true, 8388608},
        {"MS Sans Serif", 8, false, true, false, -2147483640},
        {"Name, Inc", 14, false, false, false, 0},
        {"He said \"hi\"", 9, true, true, true, 255},
        {Utf8ToCp1251("Шрифт Кириллица"), 11, false, false, false, 16777215},
        {Utf8ToCp1251("Шрифт"), -13, false, false, false, INT32_MIN},
    };
    Element.StyleName = Utf8ToCp1251("Свой");
    for (const TFont& font : fonts) {
        Element.Font() = font;
        Element.Color = 16447653;
        Element.Save();
        // Other values overwrite the element so that Load must bring back every field from the
        // file.
        Element.Font() = TFont{"Other", 1, false, false, false, 1};
        Element.Color = 0;
        Element.Load();
        const TFont& f = Element.Font();
        EXPECT_EQ(f.Name, font.Name);
        EXPECT_EQ(f.Size, font.Size) << font.Name;
        EXPECT_EQ(f.Bold, font.Bold) << font.Name;
        EXPECT_EQ(f.Italic, font.Italic) << font.Name;
        EXPECT_EQ(f.Underline, font.Underline) << font.Name;
        EXPECT_EQ(f.Color, font.Color) << font.Name;
        EXPECT_EQ(Element.Color, 16447653) << font.Name;
    }
    // Windows-1251 letters need no quotes; only the blank does.
    EXPECT_EQ(Ini.ReadString("Style." + Utf8ToCp1251("Свой"), "ReplyUser", ""),
              Utf8ToCp1251("Шрифт") + ",-13,0,0,0,16447653,-2147483648");
}

TEST_F(SettingsListTest, SaveCreatesSectionAndKeyAndLeavesOtherEntries) {
    WriteBytes(Path, "[Style.T]\r\nPanel=X,1\r\n");
    Element.StyleName = "T";
    Element.Font() = TFont{"Verdana", 10, true, false, false, 8388608};
    Element.Color = 16447653;
    Element.Save();
    Element.StyleName = "U";
    Element.Save();
    // ReplyUser lands after Panel inside T, and the new U section goes at the end after a blank
    // line, with CRLF line endings throughout.
    EXPECT_EQ(ReadBytes(Path),
              "[Style.T]\r\nPanel=X,1\r\nReplyUser=Verdana,10,1,0,0,16447653,8388608\r\n"
              "\r\n[Style.U]\r\nReplyUser=Verdana,10,1,0,0,16447653,8388608\r\n");
}
