#include <gtest/gtest.h>

#include "engine/UPattern.h"

namespace {
struct TCase {
    std::string A, B, Unification;
};

TEST(Unificator, WorkedExamples) {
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
        const double letters = u.Unify(c.A, c.B, out);
        EXPECT_EQ(out, c.Unification) << c.A << " / " << c.B;
        EXPECT_EQ(letters, TUnificator::LetterCount(c.Unification)) << c.A << " / " << c.B;
    }
}

TEST(Unificator, InputsAreCutTo256Bytes) {
    TUnificator u;
    std::string out;
    EXPECT_EQ(u.Unify(std::string(300, 'e'), std::string(300, 'e'), out), 256.0);
    EXPECT_EQ(out, std::string(256, 'e'));
}

TEST(Unificator, EarlierLongerCallLeavesNoTrace) {
    TUnificator u;
    std::string out;
    u.Unify(std::string(256, 'x') + "y", std::string(256, 'z'), out);
    EXPECT_EQ(u.Unify("abc", "abc", out), 3.0);
    EXPECT_EQ(out, "abc");
    u.Unify("mitten", "fitting", out);
    u.Unify("cat", "cart", out);
    EXPECT_EQ(out, "c#t");
}

TEST(Unificator, RicherKeepsFirstOnEqualCounts) {
    const std::string x = "a#", y = "#b";
    EXPECT_EQ(&TUnificator::Richer(x, y), &x);
    const std::string z = "ab";
    EXPECT_EQ(&TUnificator::Richer(x, z), &z);
    EXPECT_EQ(TUnificator::LetterCount("#a#b#"), 2.0);
}

TEST(Unificator, GlobalInstanceExists) { ASSERT_NE(Unificator, nullptr); }
}  // namespace
