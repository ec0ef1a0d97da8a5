/*
 * Tests for the answer list. InsertByRating keeps answers sorted by non-increasing rating after
 * halving a candidate's rating for each matching line already said. Choose prunes the list and
 * draws one answer weighted by rating. The draws come from a random source that a test can fix
 * with TRandomScope or seed with RandSeed for statistical checks.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/UBrain.h"
#include "platform/Random.h"

namespace {
// The answer has context unless told otherwise.
std::unique_ptr<TAnswer> A(const std::string& text, double rating, bool hasContext = true) {
    return std::make_unique<TAnswer>(text, rating, hasContext);
}

std::vector<double> Ratings(const TAnswers& list) {
    std::vector<double> r;
    for (int i = 0; i < list.Count(); ++i) r.push_back(list[i].Rating);
    return r;
}

// Scripts the generator's draws for one test.
class TRandomScope {
public:
    // Every draw returns this value, so the outcome of Choose is fixed; the destructor sets an
    // empty source when the scope ends.
    explicit TRandomScope(double value) { SetRandomSource([value] { return value; }); }
    ~TRandomScope() { SetRandomSource({}); }
};

// Trace: a at 0; b (0.9) goes before it; c (0.1) goes at the end, 2; d (0.5) goes at 1, ahead of
// a's equal rating.
TEST(InsertByRating, KeepsNonIncreasingOrderAndReturnsIndex) {
    TAnswers list{TStringList()};
    EXPECT_EQ(list.InsertByRating(A("a", 0.5)), 0);
    EXPECT_EQ(list.InsertByRating(A("b", 0.9)), 0);
    EXPECT_EQ(list.InsertByRating(A("c", 0.1)), 2);
    EXPECT_EQ(list.InsertByRating(A("d", 0.5)), 1);  // before the earlier 0.5
    EXPECT_EQ(Ratings(list), (std::vector<double>{0.9, 0.5, 0.5, 0.1}));
    EXPECT_EQ(list[1].Text, "d");
    EXPECT_EQ(list[2].Text, "a");
}

TEST(InsertByRating, EqualRatingGoesBeforeTheProbedEqualCandidate) {
    // Five equal ratings: the bisection probes index 2 first and stops there,
    // so the newcomer lands in the middle, not at either end.
    TAnswers list{TStringList()};
    for (int i = 0; i < 5; ++i) list.InsertByRating(A("old" + std::to_string(i), 1.0));
    EXPECT_EQ(list.InsertByRating(A("new", 1.0)), 2);
    EXPECT_EQ(list[2].Text, "new");
}

// Two said lines match, the first only after normalizing, so 0.8 is halved twice to 0.2 and sorts
// after 0.3 at index 1.
TEST(InsertByRating, RepetitionPenaltyHalvesPerSaidLine) {
    TStringList said;
    said.Add("Hello , there");  // normalizes to the candidate's text
    said.Add("x");
    said.Add("Hello, there");
    said.Add("hello, there");   // differs in case: no match
    TAnswers list(said);
    list.InsertByRating(A("other", 0.3));
    const int at = list.InsertByRating(A("Hello, there", 0.8));
    EXPECT_EQ(list[at].Rating, 0.2);
    EXPECT_EQ(at, 1);  // placed by the lowered rating
}

// The list copies the said lines when it is built, so clearing the original afterwards still
// halves 1.0 to 0.5.
TEST(InsertByRating, ListKeepsItsOwnCopyOfSaidLines) {
    TStringList said;
    said.Add("a");
    TAnswers list(said);
    said.Clear();
    list.InsertByRating(A("a", 1.0));
    EXPECT_EQ(list[0].Rating, 0.5);
}

// An empty list overwrites the reply with "?".
TEST(Choose, EmptyListGivesQuestionMark) {
    TAnswers list{TStringList()};
    std::string reply = "unchanged";
    list.Choose(reply);
    EXPECT_EQ(reply, "?");
}

TEST(Choose, PrunesBelowHalfOfTheBest) {
    const struct {
        std::vector<double> In;
        int Left;
    } cases[] = {{{1.0, 0.4}, 1}, {{1.0, 0.5}, 2}, {{1.0, 0.49999}, 1}, {{0.3}, 1}};
    for (const auto& c : cases) {
        TAnswers list{TStringList()};
        for (double r : c.In) list.InsertByRating(A("t" + std::to_string(r), r));
        std::string reply;
        list.Choose(reply);
        EXPECT_EQ(list.Count(), c.Left) << c.In.back();
        EXPECT_EQ(reply.substr(0, 1), "t");
    }
}

// With context the 40 equal answers are cut to the first 30; without it all 40 stay. The order is
// taken before Choose, so the draw near 1 shows which answers survived.
TEST(Choose, CapsAtThirtyOnlyWhenTheBestHasContext) {
    for (bool context : {true, false}) {
        TAnswers list{TStringList()};
        for (int i = 0; i < 40; ++i) list.InsertByRating(A("c" + std::to_string(i), 1.0, context));
        std::vector<std::string> order;
        for (int i = 0; i < list.Count(); ++i) order.push_back(list[i].Text);
        std::string reply;
        TRandomScope last(0.999999);
        list.Choose(reply);
        EXPECT_EQ(list.Count(), context ? 30 : 40);
        EXPECT_EQ(reply, order[context ? 29 : 39]);  // the draw near 1 takes the last survivor
    }
}

// A draw of 0 lands on index 0.
TEST(Choose, ZeroDrawTakesTheFirst) {
    TAnswers list{TStringList()};
    list.InsertByRating(A("first", 1.0));
    list.InsertByRating(A("second", 0.5));
    TRandomScope zero(0.0);
    std::string reply;
    list.Choose(reply);
    EXPECT_EQ(reply, "first");
}

TEST(Choose, DrawsInProportionToRating) {
    // 1.0 and 0.5 survive the pruning: 2/3 against 1/3.
    RandSeed(20261216);
    std::map<std::string, int> seen;
    const int draws = 30000;
    for (int n = 0; n < draws; ++n) {
        TAnswers list{TStringList()};
        list.InsertByRating(A("big", 1.0));
        list.InsertByRating(A("small", 0.5));
        list.InsertByRating(A("gone", 0.2));
        std::string reply;
        list.Choose(reply);
        ++seen[reply];
    }
    EXPECT_EQ(seen.count("gone"), 0u);
    EXPECT_NEAR(seen["big"] / double(draws), 2.0 / 3, 0.015);
    EXPECT_NEAR(seen["small"] / double(draws), 1.0 / 3, 0.015);
}

TEST(Choose, ThirtySurvivorsAreEquallyLikely) {
    RandSeed(7);
    std::map<std::string, int> seen;
    const int draws = 60000;
    for (int n = 0; n < draws; ++n) {
        TAnswers list{TStringList()};
        for (int i = 0; i < 40; ++i) list.InsertByRating(A("c" + std::to_string(i), 1.0, true));
        std::string reply;
        list.Choose(reply);
        ++seen[reply];
    }
    // Exactly 30 distinct replies: the other ten are never drawn, and each survivor comes up about
    // 1/30 of the time.
    EXPECT_EQ(seen.size(), 30u);
    for (const auto& [text, count] : seen) EXPECT_NEAR(count / double(draws), 1.0 / 30, 0.006) << text;
}
}  // namespace
