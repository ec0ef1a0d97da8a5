// Comma text in both directions and the integer rule of settings values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CommaText.h"

using Fields = std::vector<std::string>;

namespace {
// "Золото" in Windows-1251: bytes above 127 are ordinary field characters.
const std::string kGold = "\xC7\xEE\xEB\xEE\xF2\xEE";
}  // namespace

// The table shows each reading rule on a small input. Blank text gives no fields. An empty field
// before or between commas is kept, but a final comma opens no field of its own: "," reads as one
// empty field and ",," as two. Unquoted blanks and tabs split fields like commas. Double quotes
// group blanks and commas into one field, and a doubled quote inside stands for one quote. A
// closing quote ends the field even with no separator after it, and an unclosed quote runs to the
// end of the text.
TEST(CommaText, SplitFollowsTheReadingRules) {
    struct Case {
        std::string text;
        Fields fields;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {",,", {"", ""}},
        {",", {""}},
        {"a,", {"a"}},
        {"a, \t", {"a"}},
        {"  a  ,  b  ", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {"MS Sans Serif,10", {"MS", "Sans", "Serif", "10"}},
        {"\"MS Sans Serif\",10", {"MS Sans Serif", "10"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"\"", {""}},
        {"\"\",x", {"", "x"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"unterminated , still", {"unterminated , still"}},
        {"\" padded \"", {" padded "}},
        {"a,b,c,d,e,f,g,h,i", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {kGold + ",1", {kGold, "1"}},
    };
    // The text is printed in brackets on failure so that leading or trailing blanks in the input
    // stay visible.
    for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.fields) << "text: [" << c.text << "]";
}

// In these cases join quotes a field only when it holds a blank, tab, comma, quote or control
// byte, NUL included, and doubles any quote inside. Plain words, empty fields, negative numbers
// and bytes above 127 go out bare.
TEST(CommaText, JoinQuotesOnlyWhatNeedsIt) {
    struct Case {
        Fields fields;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"Verdana", "10"}, "Verdana,10"},
        {{"MS Sans Serif", "10"}, "\"MS Sans Serif\",10"},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"a,b"}, "\"a,b\""},
        {{"", "x"}, ",x"},
        {{"tab\there"}, "\"tab\there\""},
        {{std::string("\x01")}, "\"\x01\""},
        {{std::string(1, '\0')}, std::string("\"\0\"", 3)},
        {{kGold, "-2147483643"}, kGold + ",-2147483643"},
    };
    // Comparing whole strings catches both missing and extra quotes.
    for (const auto& c : cases) EXPECT_EQ(JoinCommaText(c.fields), c.text);
}

// Every field here forces quoting or sits at an edge, so join must quote exactly enough for split
// to give back each field. A leading empty field survives because it is joined as nothing before
// the first comma.
TEST(CommaText, JoinedFieldsReadBackUnchanged) {
    const Fields cases[] = {
        {"MS Sans Serif", "10", "0", "0", "0", "-2147483643", "-2147483640"},
        {"Name, Inc", "12"},
        {"He said \"hi\"", "1"},
        {"\"", "\"\"", ","},
        {"", "leading empty"},
        {"a", "", "b"},
        {" blanks around ", "x"},
        {kGold + " " + kGold, "1"},
    };
    // The joined text is streamed on failure to show which quoting went wrong.
    for (const auto& f : cases) EXPECT_EQ(SplitCommaText(JoinCommaText(f)), f) << JoinCommaText(f);
}

// The whole text must be used, apart from leading blanks or tabs. Decimal takes an optional sign,
// any number of leading zeros, and must fit in 32 signed bits. Hex follows "$", "x" or "0x" in
// either case, takes no sign and at most eight digits, and is read as a 32-bit pattern:
// "$FFFFFFFF" gives -1 and "$80000005" gives -2147483643.
TEST(TryStrToInt, AcceptsWholeDecimalAndHexIntegersOnly) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"+7", true, 7},
        {"-3", true, -3},
        {"007", true, 7},
        {"  12", true, 12},
        {"\t-1", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"0000000000000000000001", true, 1},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"xFF", true, 255},
        {"XfF", true, 255},
        {"0x1", true, 1},
        {"0X1F", true, 31},
        {"$FFFFFFFF", true, -1},
        {"$80000005", true, -2147483643},
        {"$000000001", false, 0},  // nine digits
        {"$", false, 0},
        {"0x", false, 0},
        {"$G", false, 0},
        {"-$FF", false, 0},
        {"12 ", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"yes", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        // The sentinel 12345 shows whether the call wrote the output. On failure v must come back
        // unchanged, so a parser that zeroes or partly fills it fails the second check.
        std::int32_t v = 12345;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(v, c.ok ? c.value : 12345) << "[" << c.text << "]";
    }
}
