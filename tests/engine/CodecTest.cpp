/*
 * Tests the byte-for-byte conversion between the DOS and Windows code pages, plus three helpers:
 * exit-phrase detection, command-line parameter lookup and appending to files. The conversion
 * tests check that length is kept and ASCII passes through, that the 64 letters pair up through
 * their Unicode values, that every byte whose character exists on the other page survives a round
 * trip, and that listed characters get fixed replacements. The file tests run inside a TTempDir,
 * so bare file names resolve in a temporary folder. Failures must raise EFOpenError or
 * EFWriteError with an exact message.
 */
#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"

namespace {
// Builds the 256 bytes 0x00..0xFF in order, so each index equals its byte value; the NUL at index
// 0 is kept because std::string stores it like any other byte.
std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(Codec, LengthsStayEqualAndAsciiPasses) {
    const std::string all = AllBytes();
    // Both conversions map one byte to one byte, so the output is as long as the input for every
    // value.
    EXPECT_EQ(DosToWin(all).size(), 256u);
    EXPECT_EQ(WinToDos(all).size(), 256u);
    // The first 128 bytes are the ASCII range 0x00..0x7F, which both directions must leave
    // unchanged.
    const std::string ascii = all.substr(0, 128);
    EXPECT_EQ(DosToWin(ascii), ascii);
    EXPECT_EQ(WinToDos(ascii), ascii);
}

TEST(Codec, TheSixtyFourLettersPairUp) {
    // The tables list the alphabet without Yo in order, capitals first.
    ASSERT_EQ(DosLetters.size(), 64u);
    ASSERT_EQ(WinLetters.size(), 64u);
    for (int k = 0; k < 64; ++k) {
        // k below 32 counts capitals up from U+0410, and the rest count small letters up from
        // U+0430; for example k = 33 gives U+0431.
        const char32_t letter = k < 32 ? 0x0410 + k : 0x0430 + (k - 32);
        EXPECT_EQ(Cp866ToUnicode(static_cast<unsigned char>(DosLetters[k])), letter) << k;
        EXPECT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(WinLetters[k])), letter) << k;
        EXPECT_EQ(WinToDos(std::string(1, WinLetters[k])), std::string(1, DosLetters[k])) << k;
        EXPECT_EQ(DosToWin(std::string(1, DosLetters[k])), std::string(1, WinLetters[k])) << k;
    }
    // The byte ranges the pairing comes to.
    for (int k = 0; k < 32; ++k) {
        // Windows capitals 0xC0..0xDF land on DOS 0x80..0x9F with the same offset, so 0xC5 maps to
        // 0x85.
        EXPECT_EQ(WinToDos(std::string(1, char(0xC0 + k))), std::string(1, char(0x80 + k)));
        EXPECT_EQ(DosToWin(std::string(1, char(0x80 + k))), std::string(1, char(0xC0 + k)));
    }
    // The small letters split into two halves of 16: Windows 0xE0..0xEF go to DOS 0xA0..0xAF, and
    // 0xF0..0xFF go to 0xE0..0xEF.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(WinToDos(std::string(1, char(0xE0 + k))), std::string(1, char(0xA0 + k)));
        EXPECT_EQ(WinToDos(std::string(1, char(0xF0 + k))), std::string(1, char(0xE0 + k)));
    }
}

TEST(Codec, EveryCharacterOfBothPagesSurvivesTheRoundTrip) {
    // Regression: Ё came back as и, « as л, the em dash as Ч, CP866 ё as с.
    for (int b = 0; b < 256; ++b) {
        const std::string win(1, static_cast<char>(b));
        const char32_t u = Cp1251ToUnicode(static_cast<unsigned char>(b));
        const std::string back = DosToWin(WinToDos(win));
        // A negative result means the DOS page has no such character; then the test only requires
        // that the replacement byte comes back as ASCII.
        if (UnicodeToCp866(u) >= 0)
            EXPECT_EQ(back, win) << "Windows-1251 byte " << b;
        else
            EXPECT_LT(static_cast<unsigned char>(back[0]), 0x80) << "stand-in for byte " << b;

        const std::string dos(1, static_cast<char>(b));
        const char32_t d = Cp866ToUnicode(static_cast<unsigned char>(b));
        // The reverse round trip is checked only where Windows-1251 can hold the CP866 character;
        // other bytes carry no expectation.
        if (UnicodeToCp1251(d) >= 0) {
            EXPECT_EQ(WinToDos(DosToWin(dos)), dos) << "CP866 byte " << b;
        }
    }
}

TEST(Codec, MendedCharactersAndStandIns) {
    const struct {
        std::string Win, Dos;
    } pairs[] = {
        {"\xA8", "\xF0"},  // Ё
        {"\xB8", "\xF1"},  // ё
        {"\xA1\xA2", "\xF6\xF7"},  // Ў ў
        {"\xAA\xBA\xAF\xBF", "\xF2\xF3\xF4\xF5"},  // Є є Ї ї
        {"\xB9\xB0\xB7\xA4\xA0", "\xFC\xF8\xFA\xFD\xFF"},  // № ° · ¤ nbsp
        {"\xAB\xBB\x84\x93\x94", "\"\"\"\"\""},  // « » „ “ ”
        {"\x96\x97", "--"},  // – —
        {"\x85", "."},       // …
        {"\x99\x98\x80", "???"},  // ™, unassigned, Ђ
    };
    // Each entry is converted as one string, so entries of several bytes also check that
    // neighbouring bytes do not affect each other.
    for (const auto& p : pairs) EXPECT_EQ(WinToDos(p.Win), p.Dos) << p.Win;
    EXPECT_EQ(DosToWin("\xC4\xB3\xC5\xDB"), "-|+#");  // box drawing stand-ins
}

TEST(ExitPhrase, Table) {
    const struct {
        std::string Phrase;
        bool Exit;
    } cases[] = {
        {"", true},       {"bye", true},       {"Bye", true},          {"BYE", true},
        {"ExIt", true},   {"abort", true},     {"[exit]", true},       {"[EXIT]", true},
        {"please [Exit] now", true},          {"bye!", false},        {" bye", false},
        {"exit now", false},                   {"[exit", false},       {"\xCF\xEE\xEA\xE0", false},
        {"\xCF\xEE\xEA\xE0 [exit]", true},
    };
    // Per the table, a phrase counts when it is empty or is a whole exit word in any case, or when
    // it contains a bracketed exit word anywhere; trailing punctuation, a leading space or extra
    // words after a bare word do not count.
    for (const auto& c : cases) EXPECT_EQ(IsExitPhrase(c.Phrase), c.Exit) << '"' << c.Phrase << '"';
}

TEST(HasParamTest, ComparesWholeWithAsciiCaseFolded) {
    // TParamsScope sets these parameters only until the end of this test.
    TParamsScope params({"/Slow", "/\xE0utochat"});
    EXPECT_TRUE(HasParam("/slow"));
    EXPECT_TRUE(HasParam("/SLOW"));
    EXPECT_FALSE(HasParam("/slo"));
    EXPECT_FALSE(HasParam("/\xC0UTOCHAT"));  // only a..z fold
    // The non-ASCII byte matches only itself, while the ASCII letters around it still fold.
    EXPECT_TRUE(HasParam("/\xE0UTOCHAT"));
}

TEST(AppendToFileTest, AppendsCreatesAndReportsFailures) {
    TTempDir dir;
    AppendToFile("log.txt", "one");
    // Appending an empty string adds nothing, so the file ends up as the plain concatenation of
    // the other two writes.
    AppendToFile("log.txt", "");
    AppendToFile("log.txt", "\r\ntwo");
    EXPECT_EQ(dir.Read("log.txt"), "one\r\ntwo");
    try {
        // The folder does not exist, so opening fails; FAIL() catches the case where no exception
        // is thrown.
        AppendToFile("no-such-folder/log.txt", "x");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file no-such-folder/log.txt");
    }
}

TEST(AppendToFileTest, FullDeviceIsAWriteErrorNotSilentSuccess) {
    // Regression: a failed write used to pass unnoticed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    try {
        AppendToFile("/dev/full", "text");
        FAIL();
    } catch (const EFWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to file /dev/full");
    }
}
}  // namespace
