#include <gtest/gtest.h>

#include "engine/UBrain.h"

namespace {
struct TCase {
    std::string In, Out;
};

// Byte-for-byte expectations; several come from hand-stepping the in-place
// insert/delete procedure that the linear implementation must reproduce.
const TCase kNormalize[] = {
    {"hello ,world !", "hello, world!"},
    {"Yes.No", "Yes. No"},
    {"Hi!How are you?", "Hi! How are you?"},
    {"wait...what?!", "wait... what?!"},
    {"(a) [b] {c}", "(a) [b] {c}"},
    {"a  ,", "a ,"},
    {"a ,", "a,"},
    {" , ", ","},
    {"go\t\tnow\t", "go now"},
    {"phrase\r\n", "phrase"},
    {"a - b", "a - b"},
    {"say \"word\" now", "say \"word\" now"},
    {" \t \t", ""},
    {"", ""},
    {".", "."},
    {"  .  .  ", ". ."},
    {"a\x01 b", "a\x01 b"},            // inner control bytes stay
    {"\x01\x1f" "x\x7f", "x\x7f"},     // DEL (0x7F) is above the trim range
    {"a \t,b", "a , b"},             // the tab becomes a space first, then one space goes
    {"x   !", "x !"},
    {"\x8D\xE0\x09", "Hp"},
    // A Russian phrase with a space before its comma and its exclamation mark.
    {"\x8D\xA5\xE2\x20\x2C\xE1\xAF\xA0\xE1\xA8\xA1\xAE\x20\x21",
     "\x48\xA5\xE2\x2C\x20\xE1\xAF\xA0\xE1\xA8\xA1\xAE\x21"},
};

TEST(NormalizePhrase, Table) {
    for (const auto& c : kNormalize) EXPECT_EQ(NormalizePhrase(c.In), c.Out) << "input: " << c.In;
}

// The text as an in-place procedure would produce it: insert a space after
// each mark, delete the one space directly before it without advancing.
std::string NormalizeInPlace(std::string s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\x8D') { s[i] = 'H'; ++i; }
        else if (c == '\xE0') { s[i] = 'p'; ++i; }
        else if (c == '\t') { s[i] = ' '; ++i; }
        else if (std::string("!),.:;?]}").find(c) != std::string::npos) {
            s.insert(i + 1, 1, ' ');
            if (i > 0 && s[i - 1] == ' ') s.erase(i - 1, 1);
            else ++i;
        } else ++i;
    }
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    s = s.substr(b, e - b);
    std::size_t p;
    while ((p = s.find("  ")) != std::string::npos) s.erase(p, 1);
    return s;
}

TEST(NormalizePhrase, MatchesInPlaceProcedureOnRandomText) {
    const std::string alphabet = " \t\r\n.,!?;:)]}(a\x8D\xE0\x01\x7F";
    std::uint32_t x = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        const int len = n % 40;
        for (int k = 0; k < len; ++k) {
            x = x * 1103515245u + 12345u;
            s += alphabet[(x >> 16) % alphabet.size()];
        }
        ASSERT_EQ(NormalizePhrase(s), NormalizeInPlace(s)) << "input #" << n;
    }
}

TEST(NormalizePhrase, IsIdempotentOnlyWhereNoSpaceIsLeftBeforeAMark) {
    EXPECT_EQ(NormalizePhrase(NormalizePhrase("a  ,")), "a,");
    EXPECT_EQ(NormalizePhrase(NormalizePhrase("hello ,world !")), "hello, world!");
}

TEST(NormalizePhrase, LongLineWithManyMarksIsLinear) {
    // An in-place insert/erase would be quadratic on such a line.
    std::string big(4'000'000, '.');
    const std::string n = NormalizePhrase(big);
    EXPECT_EQ(n.size(), big.size());  // marks stay together, one trailing space trimmed
}

TEST(RotateLeft, MovesFirstCharToEnd) {
    EXPECT_EQ(RotateLeft(""), "");
    EXPECT_EQ(RotateLeft("a"), "a");
    EXPECT_EQ(RotateLeft("ab"), "ba");
    EXPECT_EQ(RotateLeft("cart"), "artc");
}
}  // namespace

namespace {
// Regression: replies showed the Latin look-alikes that normalization
// stores for the Cyrillic "р" (0xE0) and "Н" (0x8D).
TEST(RestoreLookAlikesTest, LookAlikesNextToCyrillicLettersBecomeCyrillicAgain) {
    const std::string P = "\x8F", ri = "\xA8", v = "\xA2", e = "\xA5", t = "\xE2", a = "\xA0", yo = "\xF1";
    struct TCase {
        std::string In, Out;
    };
    const TCase cases[] = {
        {P + "p" + ri + v + e + t, P + "\xE0" + ri + v + e + t},  // "Пpивет"
        {"Hp" + a + v, "\x8D\xE0" + a + v},                       // a run of look-alikes touching a letter
        {a + "H", a + "\x8D"},                                      // at the end
        {"p" + yo, "\xE0" + yo},                                    // ё counts as a Cyrillic letter
        {"PHP " + a, "PHP " + a},                                   // a Latin word stays
        {"Hp p H", "Hp p H"},                                       // nothing Cyrillic near
        {"x" + a + "p", "x" + a + "\xE0"},
        {"help " + a, "help " + a},                                 // a space is no letter
        {"", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(RestoreLookAlikes(c.In), c.Out) << c.In;
        EXPECT_EQ(NormalizePhrase(RestoreLookAlikes(c.In)), NormalizePhrase(c.In)) << "matching is unchanged";
    }
}
}  // namespace
