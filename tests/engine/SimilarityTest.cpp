#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "engine/UBrain.h"

namespace {
struct TPair {
    std::string A, B;
    double Expected;
};

// Expected values are written as the same division the measure performs, so
// they are compared bit for bit.
TEST(FastSimilarity, WorkedExamples) {
    const TPair cases[] = {
        {"abc", "abc", 9.0 / 3 / 3},
        {"aaa", "aaa", 27.0 / 3 / 3},
        {"ab", "ba", 1.0},
        {"abcd", "cdab", 1.0},
        {"cat", "cart", 5.0 / 3 / 4},
        {"cart", "cat", 5.0 / 3 / 4},
        {"abc", "abd", 4.0 / 3 / 3},
        {"hello", "yellow", 18.0 / 5 / 6},
        {"aab", "bab", 6.0 / 3 / 3},
        {"bab", "aab", 8.0 / 3 / 3},
        {"", "", 1.0},
        {"", "x", 0.0},
        {"x", "", 0.0},
        {" . ", "", 0.0},
        {" \t ", "", 1.0},
        {"Yes.No", "Yes. No", 1.0},  // compared after normalization
    };
    for (const auto& c : cases)
        EXPECT_EQ(FastSimilarity(c.A, c.B), c.Expected) << c.A << " / " << c.B;
}

TEST(FastSimilarity, OneRepeatedCharScoresItsLength) {
    const std::string s(50, 'z');
    EXPECT_EQ(FastSimilarity(s, s), 50.0);
}

TEST(FastSimilarity, SumDoesNotOverflowThirtyTwoBits) {
    // |L| * |S|^2 = 2000 * 2000^2 = 8e9 exceeds 2^31: the sum must be wide.
    const std::string s(2000, 'q');
    EXPECT_EQ(FastSimilarity(s, s), 2000.0);
}

TEST(SlowSimilarity, WorkedExamples) {
    const TPair cases[] = {
        {"abcd", "axcd", 9.0 / 4 / 4},
        {"cat", "cart", 4.0 / 3 / 4},
        {"hello", "yellow", 9.0 / 5 / 6},
        {"ab", "ba", 0.0},
        {"abc", "abc", 1.0},
        {"", "", 1.0},
        {"", "abc", 0.0},
        {std::string(300, 'k'), std::string(300, 'k'), 65536.0 / 300 / 300},
        {"a#b", "a#b", 4.0 / 3 / 3},  // a '#' of the phrase is no letter
        {"mitten", "fitting", 9.0 / 6 / 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlowSimilarity(c.A, c.B), c.Expected) << c.A << " / " << c.B;
}

TEST(Similarity, EngineOptionsSelectTheMeasure) {
    for (const TMeasureKind measure : {TMeasureKind::Slow, TMeasureKind::Fast}) {
        TEngineOptions options;
        options.Measure = measure;
        SetEngineOptions(options);
        const double expected = measure == TMeasureKind::Slow ? 9.0 / 5 / 6 : 18.0 / 5 / 6;
        EXPECT_EQ(Similarity("hello", "yellow"), expected);
        // A brain takes the engine-wide options unless given its own.
        EXPECT_EQ(TBrain("a", "b").Options.Measure, measure);
        EXPECT_EQ(TBrain("a", "b", TEngineOptions{}).Options.Measure, TMeasureKind::Fast);
    }
    SetEngineOptions({});
}
}  // namespace
