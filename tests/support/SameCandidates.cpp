#include "support/SameCandidates.h"

#include <gtest/gtest.h>

#include "PairCases.h"
#include "ReferenceEngine.h"

using testgen::Bits;

std::vector<TAnswer> PlainCandidates(const TBrain& brain) {
    reference::TAnswers answers(brain.AddedLines);
    reference::ScanMemoryFile(brain, brain.SystemMemoryFile, answers);
    reference::ScanMemoryFile(brain, brain.UserMemoryFile, answers);
    std::vector<TAnswer> list;
    for (int i = 0; i < answers.Count(); ++i) list.push_back(answers[i]);
    return list;
}

void ExpectSameCandidates(TBrain& brain, const std::string& what) {
    const std::vector<TAnswer> plain = PlainCandidates(brain);
    const std::vector<TAnswer> fast = ReplyCandidates(brain);
    ASSERT_EQ(fast.size(), plain.size()) << what;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(fast[i].Text, plain[i].Text) << what << " at " << i;
        ASSERT_EQ(Bits(fast[i].Rating), Bits(plain[i].Rating)) << what << " at " << i;
        ASSERT_EQ(fast[i].HasContext, plain[i].HasContext) << what << " at " << i;
    }
}
