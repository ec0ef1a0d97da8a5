#include "engine/URotationMeasure.h"

#include <bit>
#include <cstring>
#include <string>

namespace {
using u64 = std::uint64_t;

// c(k, p) >= j for a level j mask bit p; levels are nested (level j + 1 is a
// subset of level j), so the first empty level ends the list.
constexpr std::size_t MaxLevels = TRotationMeasure::MaxBitParallel + 1;

// One row step of the kernels, on masks of W words over the positions of
// the phrase whose byte masks are given. Shift moves every bit one position
// up: cyclic (over `length` bits) when that phrase rotates, plain when it is
// the short phrase whose runs start at its first byte.
template <std::size_t W, bool Cyclic>
struct TLevels {
    u64 Level[MaxLevels][W];
    std::size_t Count = 0;
    std::size_t TopWord = 0, TopBit = 0;  // where bit length - 1 lies

    explicit TLevels(std::size_t length) : TopWord((length - 1) / 64), TopBit((length - 1) % 64) {}

    static bool Empty(const u64* x) {
        u64 any = 0;
        for (std::size_t w = 0; w < W; ++w) any |= x[w];
        return any == 0;
    }

    // out = shift(in) & e; returns its population count.
    std::uint64_t ShiftAnd(const u64* in, const u64* e, u64* out) const {
        u64 carry = Cyclic ? (in[TopWord] >> TopBit) & 1 : 0;
        std::uint64_t count = 0;
        for (std::size_t w = 0; w < W; ++w) {
            const u64 v = ((in[w] << 1) | carry) & e[w];
            carry = in[w] >> 63;
            out[w] = v;
            count += static_cast<std::uint64_t>(std::popcount(v));
        }
        return count;
    }

    // Feeds one byte whose mask is e; returns the sum over levels 2 and up of
    // their population counts (level 1 is e itself).
    std::uint64_t Row(const u64* e) {
        if (Empty(e)) {
            Count = 0;
            return 0;
        }
        u64 prev[W];
        std::memcpy(prev, Level[0], sizeof prev);
        std::memcpy(Level[0], e, sizeof prev);
        std::uint64_t sum = 0;
        std::size_t j = 1;
        for (; j <= Count; ++j) {
            u64 next[W];
            const std::uint64_t n = ShiftAnd(prev, e, next);
            if (n == 0) break;
            std::memcpy(prev, Level[j], sizeof prev);
            std::memcpy(Level[j], next, sizeof next);
            sum += n;
        }
        Count = j;
        return sum;
    }
};

// Masks over the rotating phrase L; S is read once from its first byte.
template <std::size_t W>
u64 KernelLong(const u64* masks, const u64* byteCount, std::size_t ll, std::string_view s) {
    TLevels<W, true> levels(ll);
    u64 sum = 0, matches = 0;
    for (unsigned char c : s) {
        matches += byteCount[c];
        sum += levels.Row(masks + static_cast<std::size_t>(c) * W);
    }
    // total = 2 * (matches + sum) - matches
    return matches + 2 * sum;
}

// Masks over the short phrase S; L is read cyclically, after a warm-up of
// |S| - 1 bytes so that every run reaching back past L's first byte is known.
template <std::size_t W>
u64 KernelShort(const u64* masks, const u64* byteCount, std::size_t ls, std::string_view l) {
    TLevels<W, false> levels(ls);
    const std::size_t ll = l.size();
    for (std::size_t i = ll - (ls - 1); i < ll; ++i)
        levels.Row(masks + static_cast<std::size_t>(static_cast<unsigned char>(l[i])) * W);
    u64 sum = 0, matches = 0;
    for (unsigned char c : l) {
        matches += byteCount[c];
        sum += levels.Row(masks + static_cast<std::size_t>(c) * W);
    }
    return matches + 2 * sum;
}

using TKernel = u64 (*)(const u64*, const u64*, std::size_t, std::string_view);
constexpr TKernel LongKernels[] = {nullptr, KernelLong<1>, KernelLong<2>, KernelLong<3>, KernelLong<4>};
constexpr TKernel ShortKernels[] = {nullptr, KernelShort<1>, KernelShort<2>, KernelShort<3>, KernelShort<4>};

// Byte masks of a phrase of at most 256 bytes, in a per-thread table that is
// left all zero between calls.
struct TScratchMasks {
    u64 Masks[256 * 4] = {};
    u64 Count[256] = {};
    std::size_t Words = 0;
    std::string_view Text;
    void Set(std::string_view t) {
        Text = t;
        Words = (t.size() + 63) / 64;
        for (std::size_t p = 0; p < t.size(); ++p) {
            const auto c = static_cast<unsigned char>(t[p]);
            Masks[c * Words + p / 64] |= u64{1} << (p % 64);
            ++Count[c];
        }
    }
    void Clear() {
        for (unsigned char c : Text) {
            for (std::size_t w = 0; w < Words; ++w) Masks[c * Words + w] = 0;
            Count[c] = 0;
        }
    }
};

u64 AutomatonTotalShort(const TSuffixAutomaton& plainOfS, std::size_t ls, std::string_view l) {
    TSuffixAutomaton::TCursor cursor;
    const std::size_t ll = l.size();
    for (std::size_t i = ll - (ls - 1); i < ll; ++i)
        plainOfS.Step(cursor, static_cast<unsigned char>(l[i]));
    u64 sum = 0, matches = 0;
    for (unsigned char c : l) {
        matches += plainOfS.ByteCount(c);
        sum += plainOfS.Step(cursor, c);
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

std::uint64_t RotationTotal(std::string_view s, std::string_view l) {
    if (l.size() <= 64) {
        thread_local TScratchMasks scratch;
        scratch.Set(l);
        const u64 total = KernelLong<1>(scratch.Masks, scratch.Count, l.size(), s);
        scratch.Clear();
        return total;
    }
    if (s.size() <= TRotationMeasure::MaxBitParallel) {
        thread_local TScratchMasks scratch;
        scratch.Set(s);
        const u64 total = ShortKernels[scratch.Words](scratch.Masks, scratch.Count, s.size(), l);
        scratch.Clear();
        return total;
    }
    TSuffixAutomaton automaton;
    automaton.Build(reinterpret_cast<const unsigned char*>(s.data()), s.size(), 0);
    return AutomatonTotalShort(automaton, s.size(), l);
}

TRotationMeasure::TRotationMeasure() = default;
TRotationMeasure::~TRotationMeasure() = default;

void TRotationMeasure::Prepare(std::string_view a) {
    Length = a.size();
    Plain.reset();
    Doubled.reset();
    std::memset(ByteCount, 0, sizeof ByteCount);
    for (unsigned char c : a) ++ByteCount[c];
    Words = Length <= MaxBitParallel ? (Length + 63) / 64 : 0;
    Masks.reset();
    if (Words > 0) {
        Masks = std::make_unique<u64[]>(256 * Words);
        for (std::size_t p = 0; p < Length; ++p)
            Masks[static_cast<unsigned char>(a[p]) * Words + p / 64] |= u64{1} << (p % 64);
    } else if (Length > 0) {
        Plain = std::make_unique<TSuffixAutomaton>();
        Plain->Build(reinterpret_cast<const unsigned char*>(a.data()), Length, 0);
        std::string doubled(a);
        doubled.append(a);
        Doubled = std::make_unique<TSuffixAutomaton>();
        Doubled->Build(reinterpret_cast<const unsigned char*>(doubled.data()), 2 * Length, Length);
    }
}

std::uint64_t TRotationMeasure::TotalAsLong(std::string_view b) const {
    if (Words > 0) return LongKernels[Words](Masks.get(), ByteCount, Length, b);
    return AutomatonTotalLong(*Doubled, b);
}

std::uint64_t TRotationMeasure::TotalAsShort(std::string_view b) const {
    if (Words > 0) return ShortKernels[Words](Masks.get(), ByteCount, Length, b);
    return AutomatonTotalShort(*Plain, Length, b);
}

double TRotationMeasure::Measure(std::string_view b) const {
    if (Length == 0 && b.empty()) return 1.0;
    if (Length == 0 || b.empty()) return 0.0;
    if (Length > b.size()) {
        const u64 total = TotalAsLong(b);
        return static_cast<double>(total) / static_cast<double>(b.size()) / static_cast<double>(Length);
    }
    const u64 total = TotalAsShort(b);
    return static_cast<double>(total) / static_cast<double>(Length) / static_cast<double>(b.size());
}
