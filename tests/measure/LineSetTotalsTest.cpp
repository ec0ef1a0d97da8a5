// The rotation totals of one long phrase against a set of shorter ones,
// through the set's automaton, against the totals by definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PairCases.h"
#include "ReferenceEngine.h"
#include "engine/measure/ULineSetTotals.h"

namespace {
// The rotation total by its definition: every rotation of l over s, the
// squares of the runs of coinciding bytes (mod 2^64).
std::string Show(const std::string& s) {
    return s.size() <= 40 ? s : s.substr(0, 40) + "... (" + std::to_string(s.size()) + " bytes)";
}

// A set of phrases against l: pieces of l (whole substrings, and across its
// end), relatives of them, repeats, prefixes of one another, fresh text of
// l's kind and single bytes, all shorter than l or as long as it.
std::vector<std::string> PhrasesFacing(testgen::TRng& rng, const std::string& l,
                                       const std::string& alphabet, std::size_t count) {
    std::vector<std::string> set;
    while (set.size() < count) {
        const std::size_t n = 1 + rng.Below(static_cast<std::uint32_t>(std::min<std::size_t>(l.size(), 300)));
        const std::size_t at = rng.Below(static_cast<std::uint32_t>(l.size()));
        std::string piece;
        for (std::size_t k = 0; k < n; ++k) piece += l[(at + k) % l.size()];
        switch (rng.Below(6)) {
        case 0: set.push_back(piece); break;
        case 1: set.push_back(testgen::Relative(rng, piece)); break;
        case 2: set.push_back(testgen::FromAlphabet(rng, n, alphabet)); break;
        case 3:
            if (!set.empty()) set.push_back(set[rng.Below(static_cast<std::uint32_t>(set.size()))]);
            break;
        case 4:
            if (!set.empty()) {
                const std::string& other = set[rng.Below(static_cast<std::uint32_t>(set.size()))];
                set.push_back(other.substr(0, 1 + rng.Below(static_cast<std::uint32_t>(other.size()))));
            }
            break;
        default: set.push_back(std::string(1, l[at])); break;
        }
        if (!set.empty() && (set.back().empty() || set.back().size() > l.size())) set.pop_back();
    }
    set.push_back(l);  // as long as l: the whole of it, rotated
    set.push_back(l.substr(1) + l[0]);
    return set;
}
}  // namespace

// Long phrases of dialog text, of few letters (long runs, many repeated
// strings) and of every byte value, read on one thread and on several.
TEST(LineSetTotals, MatchTheDefinitionForEveryPhraseOfTheSet) {
    testgen::TRng rng(41);
    testgen::TDialogGenerator gen(42);
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const struct {
        const char* Kind;
        std::string Alphabet;
    } kinds[] = {{"two letters", "ab"}, {"four letters", "abc "}, {"every byte", everyByte}, {"dialog", ""}};
    for (const auto& kind : kinds) {
        for (std::size_t length : {std::size_t{2}, std::size_t{17}, std::size_t{700}, std::size_t{3000}}) {
            const std::string l = kind.Alphabet.empty() ? testgen::DialogText(gen, length)
                                                        : testgen::FromAlphabet(rng, length, kind.Alphabet);
            const std::string alphabet = kind.Alphabet.empty() ? l : kind.Alphabet;
            const std::vector<std::string> set = PhrasesFacing(rng, l, alphabet, length < 100 ? 8 : 60);
            TLineSetTotals totals;
            for (const auto& s : set) totals.Add(s);
            ASSERT_EQ(totals.Count(), set.size());
            for (std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
                std::vector<std::uint64_t> got;
                totals.Totals(l, got, threads);
                ASSERT_EQ(got.size(), set.size());
                for (std::size_t i = 0; i < set.size(); ++i)
                    ASSERT_EQ(got[i], reference::RotationTotal(set[i], l))
                        << kind.Kind << ", |L| " << l.size() << ", " << threads << " threads: " << Show(set[i]);
            }
        }
    }
}

// A set emptied and filled again answers for its new phrases only.
TEST(LineSetTotals, ClearedSetStartsAfresh) {
    TLineSetTotals totals;
    totals.Add("abcabc");
    totals.Add("zz");
    totals.Clear();
    totals.Add("ab");
    totals.Add("ba");
    std::vector<std::uint64_t> got;
    totals.Totals("abab", got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], reference::RotationTotal("ab", "abab"));
    EXPECT_EQ(got[1], reference::RotationTotal("ba", "abab"));
}

// Phrases far shorter than L: each thread reads its part of L as several
// stretches in turn, each after its own warm-up; a match across the seam of
// two stretches, or of L's end and its start, must count once.
TEST(LineSetTotals, ShortPhrasesAgainstALongPhraseReadInStretches) {
    testgen::TRng rng(43);
    testgen::TDialogGenerator gen(44);
    for (const std::string& alphabet : {std::string("ab"), std::string()}) {
        const std::string l = alphabet.empty() ? testgen::DialogText(gen, 20000) : testgen::FromAlphabet(rng, 20000, alphabet);
        std::vector<std::string> set;
        for (std::size_t i = 0; i < 60; ++i) {
            const std::size_t n = 1 + rng.Below(40);
            const std::size_t at = rng.Below(static_cast<std::uint32_t>(l.size()));
            std::string piece;
            for (std::size_t k = 0; k < n; ++k) piece += l[(at + k) % l.size()];
            set.push_back(i % 3 == 0 ? testgen::Relative(rng, piece) : piece);
            if (set.back().empty() || set.back().size() > l.size()) set.pop_back();
        }
        TLineSetTotals totals;
        for (const auto& s : set) totals.Add(s);
        for (std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            std::vector<std::uint64_t> got;
            totals.Totals(l, got, threads);
            ASSERT_EQ(got.size(), set.size());
            for (std::size_t i = 0; i < set.size(); ++i)
                ASSERT_EQ(got[i], reference::RotationTotal(set[i], l)) << threads << " threads: " << Show(set[i]);
        }
    }
}
