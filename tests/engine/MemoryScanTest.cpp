#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Errors.h"

namespace {
std::vector<std::string> Lines(const std::string& text) {
    TStringList l;
    l.SetText(text);
    return l.Lines();
}

using V = std::vector<std::string>;

TEST(MemoryLines, BreakRules) {
    const struct {
        std::string Text;
        V Expected;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},      // LF CR leaves an empty line
        {"a\r\r\nb", {"a", "", "b"}},    // CR CR LF too
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n\r\na", {"", "", "a"}},
        {"a\r", {"a"}},
        {"a\0b\r\nc", {"a"}},             // the text ends at the first NUL
        {std::string("ab\r\n\0c", 6), {"ab"}},
        {std::string("\0", 1), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.Text), c.Expected) << c.Text;
}

TEST(Pattern, AddLineBuildsContextNearestFirst) {
    TPattern p;
    EXPECT_TRUE(p.AddLine("one ,"));
    EXPECT_TRUE(p.AddLine("two"));
    EXPECT_TRUE(p.AddLine("three  !"));
    EXPECT_FALSE(p.AddLine(" \t "));
    EXPECT_EQ(p.Answer, "three !");
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p[0], "two");
    EXPECT_EQ(p[1], "one,");
}

TEST(Pattern, RateWorkedExamples) {
    // x = 0.5 then x = 0.8 gives 0.4, then 0.86 - computed the same way.
    const double step1 = 0.5 + 0.5 * 0.5 * 0.0 - 0.1;
    const double step2 = 0.8 + 0.5 * 0.8 * step1 - 0.1;
    EXPECT_NEAR(step2, 0.86, 1e-12);
    {
        // The same through Rate: ("aa", "ab") measures 0.5 at i = 1, ("a",
        // "aaaab") 0.8 at i = 0; the older pair is taken first.
        ASSERT_EQ(FastSimilarity("aa", "ab"), 0.5);
        ASSERT_EQ(FastSimilarity("a", "aaaab"), 0.8);
        TPattern p;
        p.AddLine("ab");
        p.AddLine("aaaab");
        p.AddLine("answer");
        TStringList d;
        d.Add("a");
        d.Add("aa");
        EXPECT_EQ(p.Rate(d), step2);
        EXPECT_NEAR(p.Rating, 0.86, 1e-12);
    }

    TStringList dialog;
    TPattern single;
    single.AddLine("answer");
    EXPECT_EQ(single.Rate(dialog), 1.0);  // no context, no dialog

    dialog.Add("hello");
    EXPECT_EQ(single.Rate(dialog), 0.0 + 0.5 * 0.0 * 0.0 - 0.1);  // single lines never qualify then

    TPattern ctx;
    ctx.AddLine("yellow");
    ctx.AddLine("reply");
    const double x = FastSimilarity("hello", "yellow");
    EXPECT_EQ(ctx.Rate(dialog), x + 0.5 * x * 0.0 - 0.1);
    EXPECT_EQ(ctx.Rating, x + 0.5 * x * 0.0 - 0.1);

    // Three unmatched older dialog lines leave -0.1 behind them.
    dialog.Add("q");
    dialog.Add("r");
    dialog.Add("s");
    EXPECT_EQ(ctx.Rate(dialog), x + 0.5 * x * -0.1 - 0.1);

    TStringList empty;
    EXPECT_EQ(ctx.Rate(empty), -0.1);
}

class ScanTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, double>> Scan(const std::string& bytes, const TStringList& dialog) {
        Dir.Write("m.mem", bytes);
        TAnswers answers{TStringList()};
        ScanMemoryFile(dialog, "m.mem", answers);
        std::vector<std::pair<std::string, double>> out;
        for (int i = 0; i < answers.Count(); ++i) out.emplace_back(answers[i].Text, answers[i].Rating);
        return out;
    }
    // The answers found, sorted: equal ratings do not keep file order.
    std::vector<std::string> Texts(const std::string& bytes, const TStringList& dialog) {
        std::vector<std::string> out;
        for (const auto& [t, r] : Scan(bytes, dialog)) out.push_back(t);
        std::sort(out.begin(), out.end());
        return out;
    }
    TTempDir Dir;
};

TEST_F(ScanTest, EmptyDialogTakesOnlySingleLineBlocksAtOne) {
    const TStringList none;
    const auto found = Scan("ctx\r\nans\r\n\r\nalone\r\n\r\n\r\n\r\nsolo  !", none);
    ASSERT_EQ(found.size(), 2u);
    for (const auto& [t, r] : found) EXPECT_EQ(r, 1.0);
    EXPECT_EQ(Texts("ctx\r\nans\r\n\r\nalone\r\n \t \r\nsolo  !", none), (V{"alone", "solo !"}));
}

TEST_F(ScanTest, SeparatorsOfAnyKindDivideBlocks) {
    const TStringList none;
    // Several separators act as one, leading/trailing ones are harmless, a
    // line of control bytes is a separator, LF CR makes an empty line.
    const V expected{"a", "b", "c", "d"};
    EXPECT_EQ(Texts("\r\n\r\na\r\n\r\n\r\n\r\nb\r\n\t \x01\r\nc\n\rd\r\n\r\n", none), expected);
}

TEST_F(ScanTest, NulHidesTheRest) {
    const TStringList none;
    EXPECT_EQ(Texts(std::string("a\r\n\r\nb\0\r\n\r\nc", 11), none), (V{"a", "b"}));
}

TEST_F(ScanTest, AnswerComesBackNormalized) {
    TStringList dialog;
    dialog.Add("how are you");
    EXPECT_EQ(Texts("how are you\r\nfine ,thanks  !", dialog), (V{"fine, thanks !"}));
}

TEST_F(ScanTest, LastBlockWithoutFinalBreakIsRead) {
    TStringList dialog;
    dialog.Add("ping");
    EXPECT_EQ(Texts("x\r\ny\r\n\r\nping\r\npong", dialog), (V{"pong"}));
}

TEST_F(ScanTest, ZeroRatingIsNotACandidate) {
    // One context line with similarity exactly 0.1 rates exactly 0: not taken.
    TStringList dialog;
    dialog.Add("abcdefghij");
    // 'a' against a ten-byte phrase: total 1 run of 1 => 1 / 1 / 10 = 0.1.
    ASSERT_EQ(FastSimilarity("abcdefghij", "a"), 0.1);
    EXPECT_EQ(0.1 + 0.5 * 0.1 * 0.0 - 0.1, 0.0);
    EXPECT_TRUE(Texts("a\r\nreply", dialog).empty());
}

TEST_F(ScanTest, MissingFileContributesNothing) {
    TAnswers answers{TStringList()};
    ScanMemoryFile(TStringList(), "nope.mem", answers);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ScanTest, BinaryAndHugeInputsNeitherCrashNorHang) {
    std::string binary;
    std::uint32_t x = 99;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1664525u + 1013904223u;
        binary += static_cast<char>((x >> 24) | 1);  // no NUL: the whole file is read
    }
    TStringList dialog;
    dialog.Add("hello there, how are you?");
    Scan(binary, dialog);
    const std::string oneLine(10'000'000, 'w');
    const auto found = Scan(oneLine, TStringList());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first.size(), oneLine.size());
}
}  // namespace
