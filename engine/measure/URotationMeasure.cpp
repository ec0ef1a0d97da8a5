#include "engine/measure/URotationMeasure.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/UParallel.h"
#include "engine/measure/URotationKernels.h"
#include "engine/measure/USimilarityFormula.h"

namespace {
using u64 = std::uint64_t;

// The set of the tier in use, looked up on each call so that a change of
// tier (UseCpuTier) takes effect at once.
const TRotationKernels& Kernels() { return RotationKernels(); }

std::size_t WordsFor(std::size_t length) { return (length + 63) / 64; }

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

namespace {
TPhraseMasks& Scratch() {
    thread_local TPhraseMasks scratch;
    return scratch;
}

u64 CyclicOver(const TPhraseMasks& l, std::string_view s) {
    const std::string_view lp = l.Phrase();
    return Kernels().Cyclic[l.Words()](l.Built() ? l.Masks() : nullptr, l.Counts(), Bytes(lp), lp.size(), Bytes(s),
                                       s.size());
}

// The total with masks over the rotating phrase l (|l| <= 256).
u64 CyclicWithScratch(std::string_view s, std::string_view l) {
    const std::size_t words = WordsFor(l.size());
    const TRotationKernels& kernels = Kernels();
    if (!kernels.NeedsMasks[words])
        return kernels.Cyclic[words](nullptr, nullptr, Bytes(l), l.size(), Bytes(s), s.size());
    TPhraseMasks& scratch = Scratch();
    scratch.Set(l);
    const u64 total = CyclicOver(scratch, s);
    scratch.Clear();
    return total;
}

// Sum and matches of the walk of l over positions [begin, end) through the
// automaton of S, in `stretches` pieces walked side by side. A step waits
// for memory (the automaton of a long phrase is megabytes and the walk
// jumps about in it); the steps of different pieces do not wait for each
// other, so their waits overlap. Each piece first reads the |S| - 1 bytes
// before it (cyclically), which leave its cursor where the walk from the
// start would have it: no match is longer than |S|.
struct TWalk {
    u64 Sum = 0, Matches = 0;
};

TWalk WalkStretches(const TSuffixAutomaton& plainOfS, std::size_t ls, std::string_view l, std::size_t begin,
                    std::size_t end, std::size_t stretches) {
    constexpr std::size_t MaxStretches = 8;
    const std::size_t ll = l.size(), warm = ls - 1;
    const unsigned char* pl = Bytes(l);
    stretches = std::clamp<std::size_t>(stretches, 1, std::min(MaxStretches, end - begin));
    const std::size_t each = (end - begin) / stretches;
    TSuffixAutomaton::TCursor cursors[MaxStretches];
    std::size_t at[MaxStretches];
    for (std::size_t j = 0; j < stretches; ++j) at[j] = begin + j * each;
    for (std::size_t t = 0; t < warm; ++t)
        for (std::size_t j = 0; j < stretches; ++j) {
            std::size_t i = at[j] + ll - warm + t;
            if (i >= ll) i -= ll;
            plainOfS.Step(cursors[j], pl[i]);
        }
    TWalk walk;
    for (std::size_t t = 0; t < each; ++t)
        for (std::size_t j = 0; j < stretches; ++j) {
            const unsigned char c = pl[at[j] + t];
            walk.Matches += plainOfS.ByteCount(c);
            walk.Sum += plainOfS.Step(cursors[j], c);
        }
    // The last piece takes what the division left over.
    TSuffixAutomaton::TCursor& last = cursors[stretches - 1];
    for (std::size_t i = at[stretches - 1] + each; i < end; ++i) {
        walk.Matches += plainOfS.ByteCount(pl[i]);
        walk.Sum += plainOfS.Step(last, pl[i]);
    }
    return walk;
}

u64 AutomatonTotalShort(const TSuffixAutomaton& plainOfS, std::size_t ls, std::string_view l) {
    const std::size_t ll = l.size();
    // Pieces of at least four times the warm-up each; a text of megabytes
    // is also shared out among the cores.
    const std::size_t stretches = ll / (4 * ls);
    const std::size_t parts = ll >= (std::size_t{1} << 20) && stretches >= 8 ? WorkerCount() : 1;
    std::vector<TWalk> walks(parts);
    if (parts == 1) {
        walks[0] = WalkStretches(plainOfS, ls, l, 0, ll, stretches);
    } else {
        ParallelRanges(ll, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            walks[part] = WalkStretches(plainOfS, ls, l, begin, end, stretches / parts);
        });
    }
    u64 sum = 0, matches = 0;
    for (const TWalk& w : walks) {
        sum += w.Sum;
        matches += w.Matches;
    }
    return 2 * sum - matches;
}

u64 AutomatonTotalLong(const TSuffixAutomaton& doubledOfL, std::string_view s) {
    TSuffixAutomaton::TCursor cursor;
    u64 sum = 0, matches = 0;
    for (unsigned char c : s) {
        matches += doubledOfL.ByteCount(c);
        sum += doubledOfL.Step(cursor, c);
    }
    return 2 * sum - matches;
}
}  // namespace

void TPhraseMasks::Set(std::string_view t, bool always) {
    Text = t;
    WordCount = WordsFor(t.size());
    Built_ = always || Kernels().NeedsMasks[WordCount];
    if (!Built_) return;
    for (std::size_t p = 0; p < t.size(); ++p) {
        const auto c = static_cast<unsigned char>(t[p]);
        Table[c * WordCount + p / 64] |= u64{1} << (p % 64);
        ++ByteCount[c];
    }
}

void TPhraseMasks::Clear() {
    if (!Built_) {
        Text = {};
        return;
    }
    // Only the words holding a position of the text were set.
    for (std::size_t p = 0; p < Text.size(); ++p) {
        const auto c = static_cast<unsigned char>(Text[p]);
        Table[c * WordCount + p / 64] = 0;
        ByteCount[c] = 0;
    }
    Text = {};
}

std::uint64_t RotationTotal(std::string_view s, std::string_view l) {
    if (l.size() <= TRotationMeasure::MaxBitParallel) return CyclicWithScratch(s, l);
    if (s.size() <= TRotationMeasure::MaxBitParallel) {
        TPhraseMasks& scratch = Scratch();
        scratch.Set(s, true);
        const u64 total =
            Kernels().Linear[scratch.Words()](scratch.Masks(), scratch.Counts(), s.size(), Bytes(l), l.size());
        scratch.Clear();
        return total;
    }
    TSuffixAutomaton automaton;
    automaton.Build(Bytes(s), s.size(), 0);
    return AutomatonTotalShort(automaton, s.size(), l);
}

TRotationMeasure::TRotationMeasure() = default;
TRotationMeasure::~TRotationMeasure() = default;

void TRotationMeasure::Prepare(std::string_view a, TAutomata automata) {
    if (Text != a) {
        Text.assign(a);
        Length = a.size();
        Plain.reset();
        Doubled.reset();
        std::memset(ByteCount, 0, sizeof ByteCount);
        for (unsigned char c : a) ++ByteCount[c];
        Words = Length <= MaxBitParallel ? WordsFor(Length) : 0;
        Masks.reset();
        if (Words > 0) {
            Masks = std::make_unique<u64[]>(256 * Words);
            for (std::size_t p = 0; p < Length; ++p)
                Masks[static_cast<unsigned char>(a[p]) * Words + p / 64] |= u64{1} << (p % 64);
        }
    }
    if (Words > 0 || Length == 0 || automata == TAutomata::None) return;
    if (!Doubled) {
        std::string doubled(a);
        doubled.append(a);
        Doubled = std::make_unique<TSuffixAutomaton>();
        Doubled->Build(Bytes(doubled), 2 * Length, Length);
    }
    if (automata == TAutomata::All && !Plain) {
        Plain = std::make_unique<TSuffixAutomaton>();
        Plain->Build(Bytes(a), Length, 0);
    }
}

double TRotationMeasure::BuildCost(std::size_t aLength, TAutomata automata) {
    // About 1.5 us per byte of automaton text: A A, and A itself.
    const double perByte = 1500;
    switch (automata) {
    case TAutomata::None: return 0;
    case TAutomata::Shorter: return perByte * 2 * static_cast<double>(aLength);
    case TAutomata::All: break;
    }
    return perByte * 3 * static_cast<double>(aLength);
}

double TRotationMeasure::PairCost(std::size_t aLength, std::size_t bLength) {
    const auto a = static_cast<double>(aLength), b = static_cast<double>(bLength);
    // The linear kernel: a few nanoseconds per byte of A and word of B.
    if (bLength <= MaxBitParallel) return 3 * a * static_cast<double>(WordsFor(bLength));
    // The automaton of the shorter phrase, walked by the longer one.
    return 1500 * std::min(a, b) + 50 * std::max(a, b);
}

std::uint64_t TRotationMeasure::TotalAsLong(std::string_view b) const {
    if (Words > 0) return Kernels().Cyclic[Words](Masks.get(), ByteCount, Bytes(Text), Length, Bytes(b), b.size());
    if (Doubled) return AutomatonTotalLong(*Doubled, b);
    return RotationTotal(b, Text);
}

std::uint64_t TRotationMeasure::TotalAsShort(std::string_view b) const {
    if (b.size() <= MaxBitParallel) return CyclicWithScratch(Text, b);
    if (Words > 0) return Kernels().Linear[Words](Masks.get(), ByteCount, Length, Bytes(b), b.size());
    if (Plain) return AutomatonTotalShort(*Plain, Length, b);
    return RotationTotal(Text, b);
}

double TRotationMeasure::Measure(std::string_view b) const {
    if (Length == 0 || b.empty()) return EmptyPhraseSimilarity(Length, b.size());
    return RotationSimilarity(Length > b.size() ? TotalAsLong(b) : TotalAsShort(b), Length, b.size());
}

double TRotationMeasure::Measure(const TPhraseMasks& b) const {
    const std::string_view text = b.Phrase();
    if (Length == 0 || text.empty()) return EmptyPhraseSimilarity(Length, text.size());
    return RotationSimilarity(Length > text.size() ? TotalAsLong(text) : CyclicOver(b, Text), Length, text.size());
}
