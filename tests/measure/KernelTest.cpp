// Every implementation of the rotation measure's sum against its
// definition: the kernel set of each processor tier the machine runs, and
// the suffix automaton in both of its table forms.
#include <gtest/gtest.h>

#include "PairCases.h"
#include "ReferenceEngine.h"
#include "engine/measure/UCpuTier.h"
#include "engine/measure/URotationKernels.h"
#include "engine/measure/URotationMeasure.h"
#include "engine/measure/USuffixAutomaton.h"

namespace {
// The sum as the measure defines it: every rotation of l over s, squares
// of the runs of coinciding positions.
// Each tier's set (the baseline's, the AVX2 one, the AVX-512 one).
std::vector<const TRotationKernels*> UsableKernelSets() {
    std::vector<const TRotationKernels*> sets;
    const TCpuTier was = CurrentCpuTier();
    for (TCpuTier tier : SupportedCpuTiers()) {
        UseCpuTier(tier);
        sets.push_back(&RotationKernels());
    }
    UseCpuTier(was);
    return sets;
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

// Both kernels of every set give the defined sum for s and l (|s| <= |l|).
void CheckEverySet(const std::vector<const TRotationKernels*>& sets, TPhraseMasks& masks, const std::string& s,
                   const std::string& l) {
    const std::uint64_t expected = reference::RotationTotal(s, l);
    masks.Set(l, true);
    const std::size_t w = masks.Words();
    for (const TRotationKernels* set : sets) {
        ASSERT_EQ(set->Cyclic[w](masks.Masks(), masks.Counts(), Bytes(l), l.size(), Bytes(s), s.size()), expected)
            << "cyclic, " << s.size() << " / " << l.size();
        if (!set->NeedsMasks[w]) {
            ASSERT_EQ(set->Cyclic[w](nullptr, masks.Counts(), Bytes(l), l.size(), Bytes(s), s.size()), expected)
                << "cyclic without masks, " << s.size() << " / " << l.size();
        }
    }
    masks.Clear();
    masks.Set(s, true);
    for (const TRotationKernels* set : sets)
        ASSERT_EQ(set->Linear[masks.Words()](masks.Masks(), masks.Counts(), s.size(), Bytes(l), l.size()), expected)
            << "linear, " << s.size() << " / " << l.size();
    masks.Clear();
}

TEST(Kernel, EveryKernelSetGivesTheDefinedSum) {
    auto masks = std::make_unique<TPhraseMasks>();
    const std::vector<const TRotationKernels*> sets = UsableKernelSets();
    for (const auto& [x, y] : testgen::MakePairs(31, 2500, 256)) {
        if (x.empty() || y.empty()) continue;
        const std::string& s = x.size() <= y.size() ? x : y;
        const std::string& l = x.size() <= y.size() ? y : x;
        if (l.size() > TPhraseMasks::MaxLength) continue;
        ASSERT_NO_FATAL_FAILURE(CheckEverySet(sets, *masks, s, l));
    }
}

// One byte repeated: every position matches on every rotation, so the runs
// and the match counts reach |S| in every lane, the most the kernels' byte
// counters must hold; at and around the lengths where a kernel changes its
// number of vectors or words.
TEST(Kernel, RunsAsLongAsThePhraseFitTheCounters) {
    auto masks = std::make_unique<TPhraseMasks>();
    const std::vector<const TRotationKernels*> sets = UsableKernelSets();
    for (std::size_t ll : {1, 16, 17, 32, 33, 63, 64, 65, 96, 97, 127, 128, 129, 256})
        for (std::size_t ls : {std::size_t{1}, ll / 2 + 1, ll})
            ASSERT_NO_FATAL_FAILURE(CheckEverySet(sets, *masks, std::string(ls, 'a'), std::string(ll, 'a')));
}

// The hashed table (for phrases too long for a dense one) walks exactly as
// the dense one.
TEST(Kernel, HashedAutomatonWalksAsTheDenseOne) {
    testgen::TRng rng(32);
    for (int round = 0; round < 20; ++round) {
        const std::string text = round % 2 ? testgen::RandomBytes(rng, 1 + rng.Below(3000))
                                           : testgen::FromAlphabet(rng, 1 + rng.Below(3000), "abc ");
        const std::size_t countFrom = rng.Below(static_cast<std::uint32_t>(text.size()));
        TSuffixAutomaton dense, hashed;
        dense.Build(Bytes(text), text.size(), countFrom);
        hashed.Build(Bytes(text), text.size(), countFrom, 0);
        const std::string stream = rng.Chance(50) ? text.substr(rng.Below(static_cast<std::uint32_t>(text.size()))) + text
                                                  : testgen::FromAlphabet(rng, 2000, "abc ");
        TSuffixAutomaton::TCursor a, b;
        for (unsigned char c : stream) {
            ASSERT_EQ(dense.Step(a, c), hashed.Step(b, c));
            ASSERT_EQ(a.Length, b.Length);
        }
    }
}
