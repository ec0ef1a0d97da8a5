// The engine's measures against the plain ones, bit for bit, on generated
// pairs of every kind, once per processor tier.
#include <gtest/gtest.h>

#include "PairCases.h"
#include "ReferenceEngine.h"
#include "support/CpuTierTest.h"
#include "engine/UBrain.h"
#include "engine/measure/UNormalize.h"
#include "engine/measure/UNormalizeForms.h"
#include "engine/UPattern.h"
#include "engine/measure/URotationMeasure.h"

using testgen::Bits;

namespace {
std::string Show(const std::string& s) {
    return s.size() <= 60 ? s : s.substr(0, 60) + "... (" + std::to_string(s.size()) + " bytes)";
}

class MeasureDiff : public TCpuTierTest {};
}  // namespace

TEST_P(MeasureDiff, NormalizationMatchesOnceAndTwice) {
    for (const auto& [a, b] : testgen::MakePairs(1, 3000, 1000)) {
        for (const std::string* s : {&a, &b}) {
            const std::string once = reference::NormalizePhrase(*s);
            ASSERT_EQ(NormalizePhrase(*s), once) << Show(*s);
            std::string out, scratch;
            ASSERT_EQ(NormalizeTwiceInto(s->data(), s->size(), out, scratch),
                      reference::NormalizePhrase(once))
                << Show(*s);
        }
    }
}

TEST_P(MeasureDiff, FastMeasureMatchesOnGeneratedPairs) {
    for (const auto& [a, b] : testgen::MakePairs(2, 4000, 1000)) {
        ASSERT_EQ(Bits(FastSimilarity(a, b)), Bits(reference::FastSimilarity(a, b)))
            << Show(a) << " | " << Show(b);
        ASSERT_EQ(Bits(FastSimilarity(b, a)), Bits(reference::FastSimilarity(b, a)))
            << Show(b) << " | " << Show(a);
    }
}

// The prepared form used when one dialog line meets a whole memory: both
// roles (the fixed phrase rotating or not), bit-parallel and automaton sizes.
TEST_P(MeasureDiff, PreparedFastMeasureMatchesInBothRoles) {
    const auto pairs = testgen::MakePairs(3, 3000, 1000);
    TRotationMeasure measure;
    auto masks = std::make_unique<TPhraseMasks>();
    for (const auto& [a, b] : pairs) {
        const std::string na = reference::NormalizePhrase(a), nb = reference::NormalizePhrase(b);
        measure.Prepare(na);
        const double expected = reference::FastSimilarity(a, b);
        ASSERT_EQ(Bits(measure.Measure(nb)), Bits(expected)) << Show(na) << " | " << Show(nb);
        if (nb.size() <= TPhraseMasks::MaxLength) {
            masks->Set(nb);
            ASSERT_EQ(Bits(measure.Measure(*masks)), Bits(expected)) << Show(na) << " | " << Show(nb);
            masks->Clear();
        }
        measure.Prepare(nb);
        ASSERT_EQ(Bits(measure.Measure(na)), Bits(reference::FastSimilarity(b, a)))
            << Show(nb) << " | " << Show(na);
    }
}

// A long fixed phrase with none, one or both of its automata (measured
// pair by pair where one is missing), and with them added later.
TEST_P(MeasureDiff, PreparedFastMeasureMatchesWithAnyAutomata) {
    using TAutomata = TRotationMeasure::TAutomata;
    const auto pairs = testgen::MakePairs(5, 1500, 1000);
    for (TAutomata automata : {TAutomata::None, TAutomata::Shorter, TAutomata::All}) {
        TRotationMeasure measure;
        for (const auto& [a, b] : pairs) {
            const std::string na = reference::NormalizePhrase(a), nb = reference::NormalizePhrase(b);
            measure.Prepare(na, automata);
            ASSERT_EQ(Bits(measure.Measure(nb)), Bits(reference::FastSimilarity(a, b)))
                << static_cast<int>(automata) << ": " << Show(na) << " | " << Show(nb);
            measure.Prepare(na, TAutomata::All);
            ASSERT_EQ(Bits(measure.Measure(nb)), Bits(reference::FastSimilarity(a, b)))
                << "then all: " << Show(na) << " | " << Show(nb);
        }
    }
}

// Phrases of one repeated byte give the longest runs and the largest sums.
TEST_P(MeasureDiff, FastMeasureMatchesOnRepeatedBytes) {
    for (std::size_t n : {1u, 2u, 63u, 64u, 65u, 128u, 255u, 256u, 257u, 700u}) {
        for (std::size_t m : {1u, 5u, 64u, 256u, 257u, 1000u}) {
            const std::string a(n, 'a'), b(m, 'a');
            ASSERT_EQ(Bits(FastSimilarity(a, b)), Bits(reference::FastSimilarity(a, b))) << n << " " << m;
            TRotationMeasure measure;
            measure.Prepare(a);
            ASSERT_EQ(Bits(measure.Measure(b)), Bits(reference::FastSimilarity(a, b))) << n << " " << m;
        }
    }
}

TEST_P(MeasureDiff, SlowMeasureMatchesOnGeneratedPairs) {
    for (const auto& [a, b] : testgen::MakePairs(4, 2500, 120)) {
        ASSERT_EQ(Bits(SlowSimilarity(a, b)), Bits(reference::SlowSimilarity(a, b)))
            << Show(a) << " | " << Show(b);
    }
}

TEST_P(MeasureDiff, SlowMeasureMatchesAroundTheCut) {
    for (const auto& [a, b] : testgen::MakePairs(5, 60, 1000)) {
        ASSERT_EQ(Bits(SlowSimilarity(a, b)), Bits(reference::SlowSimilarity(a, b)))
            << Show(a) << " | " << Show(b);
    }
}

// The letter count alone, on raw bytes with "#" in them (no normalization).
TEST_P(MeasureDiff, UnificationLetterCountMatchesTheTable) {
    for (const auto& [a, b] : testgen::MakePairs(6, 2500, 90)) {
        std::string unification;
        const double expected = reference::Unificator().Unify(a, b, unification);
        ASSERT_EQ(UnificationLetterCount(a, b), expected) << Show(a) << " | " << Show(b);
        ASSERT_EQ(UnificationLetterCountPlain(a, b), expected) << Show(a) << " | " << Show(b);
    }
    for (std::size_t n : {255u, 256u, 257u, 300u}) {
        const std::string a(n, 'x'), b(n, 'x'), h(n, '#');
        std::string unification;
        EXPECT_EQ(UnificationLetterCount(a, b), reference::Unificator().Unify(a, b, unification));
        EXPECT_EQ(UnificationLetterCount(h, h), reference::Unificator().Unify(h, h, unification));
        EXPECT_EQ(UnificationLetterCountPlain(a, b), reference::Unificator().Unify(a, b, unification));
    }
}

// Every length of the rotating phrase up to past 128 bytes (the vector
// kernels' steps at 32, 64, 96 and 128) against shorter phrases, over
// alphabets of one to three letters: runs as long as the phrase, which the
// per-rotation counters of the kernels must hold.
TEST_P(MeasureDiff, FastMeasureMatchesAtEveryShortLength) {
    testgen::TRng rng(43);
    for (std::size_t ll = 1; ll <= 130; ++ll)
        for (std::size_t ls = 1; ls <= ll; ls += (ls < 5 || ls + 5 > ll) ? 1 : 7)
            for (const char* alphabet : {"a", "ab", "abc"}) {
                const std::string s = testgen::FromAlphabet(rng, ls, alphabet), l = testgen::FromAlphabet(rng, ll, alphabet);
                ASSERT_EQ(Bits(FastSimilarity(s, l)), Bits(reference::FastSimilarity(s, l))) << s << " | " << l;
                ASSERT_EQ(Bits(FastSimilarity(l, s)), Bits(reference::FastSimilarity(l, s))) << l << " | " << s;
            }
}

// Raw phrases of up to 128 bytes are normalized and counted in one call;
// around that: normal forms that grow past 128 bytes (a mark every other
// byte gains a space), that shrink to nothing, that come out of equal
// length (the second one rotates), and raw phrases just past the cut.
TEST_P(MeasureDiff, FastMeasureMatchesAroundTheOneCallPath) {
    const auto marks = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; s.size() < n; ++i) s += i % 2 ? ',' : 'a';
        return s;
    };
    const std::string cases[] = {marks(64),  marks(65),  marks(127), marks(128), marks(129),
                                 " \t  ",   "",         ",",        "a ,b",     "ab",
                                 "ba",       std::string(128, 'a'),  std::string(129, 'a'),
                                 std::string(127, 'a') + " ",        " " + std::string(128, 'b')};
    for (const std::string& a : cases)
        for (const std::string& b : cases)
            ASSERT_EQ(Bits(FastSimilarity(a, b)), Bits(reference::FastSimilarity(a, b)))
                << Show(a) << " | " << Show(b);
}

// A phrase too long for the bit-parallel kernels against lines many times
// longer (a memory line of megabytes as the context of a block): the walk
// through its automaton is cut into pieces, walked side by side and, for a
// megabyte or more, on all cores. Pieces that do not divide evenly, runs
// that reach across the cuts and across the end of the rotating line.
TEST_P(MeasureDiff, FastMeasureMatchesOnLinesFarLongerThanThePhrase) {
    testgen::TDialogGenerator gen(41);
    testgen::TRng rng(42);
    const struct {
        std::size_t Phrase, Line;
        bool Periodic;  // "abcabc...": the longest match everywhere, cuts included
    } cases[] = {{257, 1029 * 4 + 3, false}, {300, 40'001, false}, {400, 40'000, true},
                 {257, (1u << 20) + 7, false}, {300, (1u << 20) + 5, true}};
    // Whole in the phrase, with a few other bytes in the line.
    const auto periodic = [&](std::size_t n, int others) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 3);
        for (int k = 0; k < others; ++k) s[rng.Below(static_cast<std::uint32_t>(n))] = 'x';
        return s;
    };
    TRotationMeasure measure;
    for (const auto& c : cases) {
        const std::string a = c.Periodic ? periodic(c.Phrase, 0) : testgen::DialogText(gen, c.Phrase);
        std::string b = c.Periodic ? periodic(c.Line, 5) : testgen::DialogText(gen, c.Line);
        // The phrase itself, whole, somewhere in the line and across its end.
        b.replace(c.Line / 3, a.size(), a);
        b.replace(0, a.size() / 2, a.substr(a.size() / 2));
        b.replace(b.size() - a.size() / 2, a.size() / 2, a.substr(0, a.size() / 2));
        const std::string na = reference::NormalizePhrase(a), nb = reference::NormalizePhrase(b);
        const double expected = reference::FastSimilarity(a, b);
        measure.Prepare(na);
        ASSERT_EQ(Bits(measure.Measure(nb)), Bits(expected)) << c.Phrase << " | " << c.Line;
        ASSERT_EQ(Bits(FastSimilarity(a, b)), Bits(expected)) << c.Phrase << " | " << c.Line;
    }
}

// Both implementations of the normalization (the tier's vector form), on
// every kind of text and around the steps of the vector forms (16, 32 and
// 64 bytes); and their flag: a result said to be final normalizes to itself.
TEST_P(MeasureDiff, NormalizationImplementationsMatch) {
    std::vector<std::string> texts;
    for (const auto& [a, b] : testgen::MakePairs(7, 3000, 300)) {
        texts.push_back(a);
        texts.push_back(b);
    }
    testgen::TRng rng(8);
    for (std::size_t n : {3u, 15u, 16u, 17u, 18u, 31u, 32u, 33u, 34u, 62u, 63u, 64u, 65u, 66u, 127u, 128u, 129u, 200u}) {
        for (int k = 0; k < 40; ++k) {
            std::string s = testgen::FromAlphabet(rng, n, std::string(" \t,.!a\x01\xE0", 8));
            texts.push_back(s);
            s[n - 1 - rng.Below(3)] = rng.Chance(50) ? ',' : ' ';
            texts.push_back(s);
        }
    }
    // Dialog text with blanks in front of marks, which the vector forms take
    // out themselves when a plain byte stands before the blank (and the
    // texts are short enough), and the neighbours that leave a space there.
    const char* const spacedMarks[] = {" ,", " ?", "\t.", " ?!", " )", "  ,", "? ,", ". ?", " ,x", "x ,", " ...", " , "};
    for (std::size_t n : {17u, 20u, 31u, 33u, 40u, 63u, 65u, 100u, 200u, 255u, 256u, 257u, 300u}) {
        for (const char* marks : spacedMarks) {
            for (int k = 0; k < 6; ++k) {
                std::string s = testgen::FromAlphabet(rng, n, "abc ");
                s.front() = 'a';
                const std::string m(marks);
                // Somewhere inside, or at the very end.
                const std::size_t at = k == 0 ? n - m.size() : 1 + rng.Below(static_cast<std::uint32_t>(n - m.size()));
                s.replace(at, m.size(), m);
                if (k % 2 == 1) s.replace(1 + rng.Below(static_cast<std::uint32_t>(n - m.size())), m.size(), m);
                texts.push_back(s);
            }
        }
    }
    // Many blanks to take out, the pieces between them of every length from
    // 3 to 42 bytes (", " and the word), copied in one vector or several,
    // with a few bytes or none left over.
    for (std::size_t word = 1; word <= 40; ++word) {
        std::string s;
        while (s.size() + word + 3 <= 250) s += std::string(word, 'a' + static_cast<char>(word % 26)) + " , ";
        s += "z";
        texts.push_back(s);
    }
    std::string out(2 * 1100 + 64, '\0');
    for (const std::string& t : texts) {
        const std::string expected = reference::NormalizePhrase(t);
        const auto* p = reinterpret_cast<const unsigned char*>(t.data());
        bool fixpoint = false;
        ASSERT_EQ(std::string(out.data(), NormalizePlain(p, t.size(), out.data(), fixpoint)), expected) << Show(t);
        if (fixpoint) {
            ASSERT_EQ(reference::NormalizePhrase(expected), expected) << Show(t);
        }
        ASSERT_EQ(std::string(out.data(), NormalizeKernel(p, t.size(), out.data(), fixpoint)), expected) << Show(t);
        if (fixpoint) {
            ASSERT_EQ(reference::NormalizePhrase(expected), expected) << Show(t);
        }
    }
}

VELMORA_ON_EVERY_CPU_TIER(MeasureDiff);
