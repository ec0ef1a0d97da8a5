/*
 * Builds the candidate list of one reply with both engines and stops the test at the first
 * difference in count, text, rating or context flag, naming the case and index.
 */
#include "support/SameCandidates.h"

#include <gtest/gtest.h>

#include "PairCases.h"
#include "ReferenceEngine.h"

using testgen::Bits;

void ExpectSameCandidates(TBrain& brain, const std::string& what) {
    const std::vector<TAnswer> plain = reference::Candidates(brain);
    const std::vector<TAnswer> fast = ReplyCandidates(brain);
    ASSERT_EQ(fast.size(), plain.size()) << what;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(fast[i].Text, plain[i].Text) << what << " at " << i;
        // Ratings are compared through Bits, so two values that compare equal but differ in their
        // bits still fail.
        ASSERT_EQ(Bits(fast[i].Rating), Bits(plain[i].Rating)) << what << " at " << i;
        ASSERT_EQ(fast[i].HasContext, plain[i].HasContext) << what << " at " << i;
    }
}
