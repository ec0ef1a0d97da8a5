// The computed candidate order against the list the plain TAnswers builds
// by inserting one candidate after another, on rating sequences full of
// equal ratings (where the bisection's choices matter); and the part of it
// that Choose keeps.
#include <gtest/gtest.h>

#include "DialogGenerator.h"
#include "ReferenceEngine.h"
#include "engine/reply/UCandidateOrder.h"

namespace {
struct TCase {
    std::vector<double> Ratings;
    std::vector<bool> Context;
};

TCase MakeCase(testgen::TRng& rng) {
    TCase c;
    const std::size_t n = rng.Below(400);
    const std::uint32_t values = 1 + rng.Below(rng.Chance(50) ? 4 : 60);  // few values: many ties
    for (std::size_t i = 0; i < n; ++i) {
        c.Ratings.push_back(0.05 + static_cast<double>(rng.Below(values)) / 7.0);
        c.Context.push_back(rng.Chance(70));
    }
    return c;
}

// The plain list: candidates named by their insertion index.
std::vector<std::uint32_t> PlainOrder(const TCase& c, bool pruned) {
    reference::TAnswers answers{TStringList()};
    for (std::size_t i = 0; i < c.Ratings.size(); ++i)
        answers.InsertByRating(std::make_unique<TAnswer>(std::to_string(i), c.Ratings[i], c.Context[i]));
    if (pruned) answers.Prune();
    std::vector<std::uint32_t> order;
    for (int k = 0; k < answers.Count(); ++k) order.push_back(static_cast<std::uint32_t>(std::stoul(answers[k].Text)));
    return order;
}
}  // namespace

TEST(CandidateOrder, SameAsInsertingOneByOne) {
    testgen::TRng rng(41);
    for (int round = 0; round < 300; ++round) {
        const TCase c = MakeCase(rng);
        ASSERT_EQ(InsertionOrder(c.Ratings), PlainOrder(c, false)) << "round " << round;
    }
}

TEST(CandidateOrder, KeptPartSameAsPruning) {
    testgen::TRng rng(42);
    for (int round = 0; round < 300; ++round) {
        const TCase c = MakeCase(rng);
        ASSERT_EQ(KeptOrder(c.Ratings, [&](std::uint32_t i) { return static_cast<bool>(c.Context[i]); }),
                  PlainOrder(c, true))
            << "round " << round;
    }
}
