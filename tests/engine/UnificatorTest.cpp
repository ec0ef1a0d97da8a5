/*
 * Checks TUnificator::Unify, which writes a unification of two byte strings into an output string
 * and returns its letter count. Bytes the two share stay in place, and each stretch where they
 * differ becomes one "#". The checks use worked pairs, every cell of the table for "cat" against
 * "cart", and random short inputs, where no two marks may stand together. They also check the cut
 * at 256 bytes, the reuse of one instance after a longer call, Richer's tie rule and the global
 * Unificator.
 */
#include <gtest/gtest.h>

#include "engine/UPattern.h"

namespace {
struct TCase {
    std::string A, B, Unification;
};

TEST(Unificator, WorkedExamples) {
    // Several cases hinge on ends: "ab" against "a" leaves only "#", not "a#". A "#" already in
    // both inputs survives, as "a#b" unified with itself shows.
    const TCase cases[] = {
        {"cat", "cart", "c#t"},     {"abcd", "axcd", "a#cd"},   {"hello", "yellow", "#ell#"},
        {"mitten", "fitting", "#itt#"}, {"abc", "xbz", "#b#"},  {"abc", "abxc", "a#c"},
        {"abxc", "abc", "a#c"},     {"abc", "abc", "abc"},      {"ab", "ba", "#"},
        {"ab", "b", "#b"},          {"b", "ab", "#b"},          {"ab", "a", "#"},
        {"a", "ab", "#"},           {"", "abc", "#"},           {"abc", "", "#"},
        {"", "", ""},               {"a#b", "a#b", "a#b"},
    };
    TUnificator u;
    for (const auto& c : cases) {
        std::string out;
        // The count comes back as a double and must equal LetterCount of the written string.
        const double letters = u.Unify(c.A, c.B, out);
        EXPECT_EQ(out, c.Unification) << c.A << " / " << c.B;
        EXPECT_EQ(letters, TUnificator::LetterCount(c.Unification)) << c.A << " / " << c.B;
    }
}

TEST(Unificator, WorkedTableOfCatAndCart) {
    // Cell (i, j) is the unification of the first i bytes of "cat" and the
    // first j bytes of "cart": every cell of the table, border included.
    const char* const table[4][5] = {
        {"", "#", "#", "#", "#"},
        {"#", "c", "#", "#", "#"},
        {"#", "#", "ca", "c#", "c#"},
        {"#", "#", "c#", "ca#", "c#t"},
    };
    const std::string a = "cat", b = "cart";
    TUnificator u;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 4; ++j) {
            std::string out;
            u.Unify(a.substr(0, i), b.substr(0, j), out);
            EXPECT_EQ(out, table[i][j]) << "cell (" << i << ", " << j << ")";
        }
}

TEST(Unificator, NoTwoGapMarksInARowWithoutOnesInTheInput) {
    TUnificator u;
    // The fixed seed makes the 400 cases repeat on every run. The inputs use only 'a' to 'c' and
    // lengths 0 to 11, with no "#", so any "##" could only come from Unify.
    std::uint32_t x = 4242;
    const auto next = [&x](std::uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    for (int n = 0; n < 400; ++n) {
        std::string a, b;
        for (std::uint32_t k = next(12); k > 0; --k) a += static_cast<char>('a' + next(3));
        for (std::uint32_t k = next(12); k > 0; --k) b += static_cast<char>('a' + next(3));
        std::string out;
        const double letters = u.Unify(a, b, out);
        EXPECT_EQ(out.find("##"), std::string::npos) << a << " / " << b << " -> " << out;
        EXPECT_EQ(letters, TUnificator::LetterCount(out));
    }
}

TEST(Unificator, InputsAreCutTo256Bytes) {
    TUnificator u;
    std::string out;
    // Two runs of 300 equal bytes give 256 letters, so each input is read only up to its first 256
    // bytes.
    EXPECT_EQ(u.Unify(std::string(300, 'e'), std::string(300, 'e'), out), 256.0);
    EXPECT_EQ(out, std::string(256, 'e'));
}

TEST(Unificator, EarlierLongerCallLeavesNoTrace) {
    TUnificator u;
    std::string out;
    // A 257-byte and a 256-byte input first fill the instance's working space. The shorter calls
    // that follow must answer as a fresh instance would.
    u.Unify(std::string(256, 'x') + "y", std::string(256, 'z'), out);
    EXPECT_EQ(u.Unify("abc", "abc", out), 3.0);
    EXPECT_EQ(out, "abc");
    u.Unify("mitten", "fitting", out);
    u.Unify("cat", "cart", out);
    EXPECT_EQ(out, "c#t");
}

TEST(Unificator, RicherKeepsFirstOnEqualCounts) {
    const std::string x = "a#", y = "#b";
    // x and y each have one letter, so the first argument comes back, by reference. z has two
    // letters and wins. "#a#b#" counting 2 shows that marks are not letters.
    EXPECT_EQ(&TUnificator::Richer(x, y), &x);
    const std::string z = "ab";
    EXPECT_EQ(&TUnificator::Richer(x, z), &z);
    EXPECT_EQ(TUnificator::LetterCount("#a#b#"), 2.0);
}

TEST(Unificator, GlobalInstanceExists) { ASSERT_NE(Unificator, nullptr); }
}  // namespace
