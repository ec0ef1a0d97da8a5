// The rotation measure's kernels (URotationKernels.h), compiled once per
// processor target by Highway (foreach_target.h re-includes this file for
// each). Every target has the bit-parallel kernels below, which read the
// byte masks of the phrase over whose positions they work; the vector
// targets replace the cyclic ones for phrases of up to 128 bytes with
// kernels that compare the bytes themselves and need no masks (by hand for
// AVX2 and for AVX-512 with VPOPCNTDQ: the -inl.h files).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/measure/URotationKernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstring>

#include "engine/measure/UKernelDispatch.h"
#include "engine/measure/URotationKernels.h"

HWY_BEFORE_NAMESPACE();
namespace velmora {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using u64 = std::uint64_t;
constexpr std::size_t MaxLevels = 258;

inline u64 Count(u64 x) { return static_cast<u64>(__builtin_popcountll(x)); }

template <std::size_t W>
struct TMask {
    u64 W_[W];
};

template <std::size_t W>
inline TMask<W> And(const TMask<W>& x, const u64* e) {
    TMask<W> y;
    for (std::size_t w = 0; w < W; ++w) y.W_[w] = x.W_[w] & e[w];
    return y;
}

template <std::size_t W>
inline u64 CountAll(const TMask<W>& x) {
    u64 n = 0;
    for (std::size_t w = 0; w < W; ++w) n += Count(x.W_[w]);
    return n;
}

template <std::size_t W>
inline bool Any(const TMask<W>& x) {
    u64 a = 0;
    for (std::size_t w = 0; w < W; ++w) a |= x.W_[w];
    return a != 0;
}

// Levels 1 to 3 live in registers; deeper ones (long runs: repeated text)
// in an array that is only touched while such a run is alive. Each row
// brings the mask of its coinciding positions, e; level j + 1 of the row is
// level j of the previous row, moved (or not) by Move, and'ed with e.
template <std::size_t W, class TMove>
struct TLevels {
    TMask<W> L1{}, L2{}, L3{};
    TMask<W> Deep[MaxLevels];  // levels 4, 5, ...
    std::size_t DeepCount = 0;
    u64 Sum = 0;  // sum over rows of the counts of levels 2 and up

    inline void Row(const TMask<W>& e, const TMove& move) {
        const TMask<W> n2 = And<W>(move(L1), e.W_);
        const TMask<W> n3 = And<W>(move(L2), e.W_);
        const TMask<W> n4 = And<W>(move(L3), e.W_);
        Sum += CountAll<W>(n2) + CountAll<W>(n3);
        if (Any<W>(n4)) [[unlikely]] {
            // Top down, so that each new level reads the old one below it.
            std::size_t count = DeepCount + 1;
            for (std::size_t j = DeepCount; j >= 1; --j) {
                Deep[j] = And<W>(move(Deep[j - 1]), e.W_);
                if (!Any<W>(Deep[j])) count = j;  // levels are nested: all above are empty too
            }
            Deep[0] = n4;
            DeepCount = count;
            for (std::size_t j = 0; j < count; ++j) Sum += CountAll<W>(Deep[j]);
        } else {
            DeepCount = 0;
        }
        L1 = e;
        L2 = n2;
        L3 = n3;
    }
};

template <std::size_t W>
struct TStay {
    const TMask<W>& operator()(const TMask<W>& x) const { return x; }
};

// Bits of e (over `length` bits) turned right by k < length: bit r of the
// result is bit (r + k) mod length of e.
template <std::size_t W>
inline TMask<W> TurnRight(const u64* e, std::size_t k, std::size_t length) {
    TMask<W> out;
    if constexpr (W == 1) {
        const u64 mask = length == 64 ? ~u64{0} : (u64{1} << length) - 1;
        out.W_[0] = ((e[0] >> k) | ((e[0] << 1) << (length - 1 - k))) & mask;
    } else {
        // e >> k, then e << (length - k), over W words.
        u64 right[W], left[W];
        const std::size_t ws = k / 64, bs = k % 64;
        for (std::size_t w = 0; w < W; ++w) {
            const u64 lo = w + ws < W ? e[w + ws] : 0;
            const u64 hi = w + ws + 1 < W ? e[w + ws + 1] : 0;
            right[w] = bs ? (lo >> bs) | (hi << (64 - bs)) : lo;
        }
        const std::size_t up = length - k;  // 1 .. length
        const std::size_t wu = up / 64, bu = up % 64;
        for (std::size_t w = 0; w < W; ++w) {
            const u64 lo = w >= wu ? e[w - wu] : 0;
            const u64 below = w >= wu + 1 ? e[w - wu - 1] : 0;
            left[w] = bu ? (lo << bu) | (below >> (64 - bu)) : lo;
        }
        const std::size_t topWord = (length - 1) / 64, topBits = length - 64 * topWord;
        for (std::size_t w = 0; w < W; ++w) {
            u64 v = right[w] | left[w];
            if (w > topWord) v = 0;
            else if (w == topWord && topBits < 64) v &= (u64{1} << topBits) - 1;
            out.W_[w] = v;
        }
    }
    return out;
}

// Masks over the positions of the rotating phrase L; the rows are the bytes
// of S. The levels are kept per rotation (bit r: L turned left by r over S),
// where a run goes on in the same bit from row to row; row k's mask is the
// byte mask of S[k] turned right by k.
template <std::size_t W>
u64 CyclicKernel(const u64* masks, const u64* byteCount, const unsigned char*, std::size_t ll,
                 const unsigned char* s, std::size_t ls) {
    TLevels<W, TStay<W>> levels;
    const TStay<W> stay;
    u64 matches = 0;
    for (std::size_t k = 0; k < ls; ++k) {
        const unsigned char c = s[k];
        matches += byteCount[c];
        levels.Row(TurnRight<W>(masks + static_cast<std::size_t>(c) * W, k, ll), stay);
    }
    // total = 2 * sum(c) - matches, and sum(c) = matches + the deeper levels.
    return matches + 2 * levels.Sum;
}

// Moves every bit one position up (position k of S to k + 1).
template <std::size_t W>
struct TMoveUp {
    TMask<W> operator()(const TMask<W>& x) const {
        TMask<W> y;
        u64 carry = 0;
        for (std::size_t w = 0; w < W; ++w) {
            y.W_[w] = (x.W_[w] << 1) | carry;
            carry = x.W_[w] >> 63;
        }
        return y;
    }
};

template <std::size_t W>
inline const TMask<W>& AsMask(const u64* e) {
    return *reinterpret_cast<const TMask<W>*>(e);
}

// Masks over the positions of the short phrase S (the levels are kept per
// position of S and move one position up per row); the rows are the bytes
// of L read cyclically, after a warm-up of |S| - 1 bytes so that every run
// reaching back past L's first byte is known.
template <std::size_t W>
u64 LinearKernel(const u64* masks, const u64* byteCount, std::size_t ls, const unsigned char* l,
                 std::size_t ll) {
    TLevels<W, TMoveUp<W>> levels;
    const TMoveUp<W> up;
    for (std::size_t i = ll - (ls - 1); i < ll; ++i)
        levels.Row(AsMask<W>(masks + static_cast<std::size_t>(l[i]) * W), up);
    levels.Sum = 0;
    u64 matches = 0;
    for (std::size_t p = 0; p < ll; ++p) {
        const unsigned char c = l[p];
        matches += byteCount[c];
        levels.Row(AsMask<W>(masks + static_cast<std::size_t>(c) * W), up);
    }
    return matches + 2 * levels.Sum;
}

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// The cyclic kernels for |L| <= 128 bytes, Lanes(d) rows at a time (see
// URotationKernelsAvx512-inl.h for the scheme, which this follows). The
// per-lane shifts rely on the x86 instructions' rule that a count of 64 or
// more (or a "negative" one, which wraps to a huge count) shifts every bit
// out: hence only on the x86 vector targets.
namespace vec {
constexpr std::size_t MaxRows = 128;  // |S| <= |L| <= 128
constexpr std::size_t Front = 128;    // empty rows before row 0
constexpr std::size_t MaxLanes = 8;   // u64 lanes of the widest target

// The bits set in each u64 lane.
template <class D>
inline hn::Vec<D> CountBits(D d, hn::Vec<D> v) {
#if HWY_TARGET == HWY_AVX3_DL
    (void)d;
    return hn::PopulationCount(v);
#else
    const hn::Repartition<std::uint8_t, D> d8;
    return hn::SumsOf8(hn::PopulationCount(hn::BitCast(d8, v)));
#endif
}

// Row k's mask over L's positions (bit p: L[p] == s[k]), W words, from one
// compare per vector of L's bytes. lb holds L padded with zeros to 64 * W
// bytes; bytes past |L| are masked off by the caller.
template <std::size_t W>
inline void CompareRows(const unsigned char* lb, const unsigned char* s, std::size_t ls, u64* const* rows) {
    const hn::ScalableTag<std::uint8_t> d8;
    const std::size_t n8 = hn::Lanes(d8);
    const std::size_t vectors = 64 * W / n8;
    for (std::size_t k = 0; k < ls; ++k) {
        const auto c = hn::Set(d8, s[k]);
        unsigned char bits[64 * W / 8];
        for (std::size_t v = 0; v < vectors; ++v)
            hn::StoreMaskBits(d8, hn::Eq(hn::Load(d8, lb + v * n8), c), bits + v * n8 / 8);
        for (std::size_t w = 0; w < W; ++w) std::memcpy(rows[w] + Front + k, bits + 8 * w, 8);
    }
}

template <std::size_t W>
u64 Cyclic(const u64* masks, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s,
           std::size_t ls) {
    static_assert(W == 1 || W == 2);
    const hn::ScalableTag<u64> d;
    const std::size_t n = hn::Lanes(d);
    HWY_ALIGN u64 rowsLo[Front + MaxRows + MaxLanes], rowsHi[W == 2 ? Front + MaxRows + MaxLanes : 1];
    HWY_ALIGN u64 levelLo[MaxRows + MaxLanes], levelHi[W == 2 ? MaxRows + MaxLanes : 1];
    u64* const rows[2] = {rowsLo, rowsHi};
    // Level j reads back j - 1 <= ls - 1 rows from row 0 of a block.
    for (std::size_t w = 0; w < W; ++w) std::memset(rows[w] + Front - ls, 0, sizeof(u64) * ls);
    if (masks) {
        // A table of L's byte masks is at hand: one load per row and word.
        for (std::size_t k = 0; k < ls; ++k)
            for (std::size_t w = 0; w < W; ++w) rows[w][Front + k] = masks[W * s[k] + w];
    } else {
        HWY_ALIGN unsigned char lb[64 * W];
        std::memset(lb, 0, sizeof lb);
        std::memcpy(lb, l, ll);
        CompareRows<W>(lb, s, ls, rows);
        // Positions past |L| hold zeros, which s may hold too.
        const u64 top = ll % 64 == 0 ? ~u64{0} : (u64{1} << (ll % 64)) - 1;
        for (std::size_t k = 0; k < ls; ++k) rows[W - 1][Front + k] &= top;
    }
    const std::size_t blocks = (ls + n - 1) / n;
    for (std::size_t k = ls; k < n * blocks; ++k)
        for (std::size_t w = 0; w < W; ++w) rows[w][Front + k] = 0;
    const auto lane = hn::Iota(d, 0);
    const auto length = hn::Set(d, ll);
    const auto sixtyFour = hn::Set(d, 64);
    const auto topMask = hn::Set(d, ll % 64 == 0 ? ~u64{0} : (u64{1} << (ll % 64)) - 1);
    auto matches = hn::Zero(d);
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto k = hn::Add(hn::Set(d, n * b), lane);
        const auto lo = hn::Load(d, rowsLo + Front + n * b);
        if constexpr (W == 1) {
            matches = hn::Add(matches, CountBits(d, lo));
            // Turned right by k within ll bits: (e >> k) | (e << (ll - k)).
            const auto right = (lo >> k);
            const auto left = (hn::ShiftLeft<1>(lo) << hn::Sub(hn::Sub(length, hn::Set(d, 1)), k));
            const auto r = hn::And(hn::Or(right, left), topMask);
            hn::Store(r, d, rowsLo + Front + n * b);
            hn::Store(r, d, levelLo + n * b);
        } else {
            const auto hi = hn::Load(d, rowsHi + Front + n * b);
            matches = hn::Add(matches, hn::Add(CountBits(d, lo), CountBits(d, hi)));
            // 128-bit shifts by per-lane counts.
            const auto kMinus = hn::Sub(k, sixtyFour), kFrom = hn::Sub(sixtyFour, k);
            const auto rightLo = hn::Or(hn::Or((lo >> k), (hi << kFrom)), (hi >> kMinus));
            const auto rightHi = (hi >> k);
            const auto up = hn::Sub(length, k);  // 1 .. ll
            const auto upMinus = hn::Sub(up, sixtyFour), upFrom = hn::Sub(sixtyFour, up);
            const auto leftLo = (lo << up);
            const auto leftHi = hn::Or(hn::Or((hi << up), (lo >> upFrom)), (lo << upMinus));
            const auto rLo = hn::Or(rightLo, leftLo);
            const auto rHi = hn::And(hn::Or(rightHi, leftHi), topMask);
            hn::Store(rLo, d, rowsLo + Front + n * b);
            hn::Store(rHi, d, rowsHi + Front + n * b);
            hn::Store(rLo, d, levelLo + n * b);
            hn::Store(rHi, d, levelHi + n * b);
        }
    }
    // Levels, block by block: each block of rows goes down its levels
    // until none of its rows holds a run that long.
    auto sum = hn::Zero(d);
    for (std::size_t b = 0; b < blocks; ++b) {
        auto vLo = hn::Load(d, levelLo + n * b);
        const u64* backLo = rowsLo + Front + n * b - 1;
        if constexpr (W == 1) {
            for (;;) {
                vLo = hn::And(vLo, hn::LoadU(d, backLo));
                if (hn::AllTrue(d, hn::Eq(vLo, hn::Zero(d)))) break;
                sum = hn::Add(sum, CountBits(d, vLo));
                --backLo;
            }
        } else {
            auto vHi = hn::Load(d, levelHi + n * b);
            const u64* backHi = rowsHi + Front + n * b - 1;
            for (;;) {
                vLo = hn::And(vLo, hn::LoadU(d, backLo));
                vHi = hn::And(vHi, hn::LoadU(d, backHi));
                if (hn::AllTrue(d, hn::Eq(hn::Or(vLo, vHi), hn::Zero(d)))) break;
                sum = hn::Add(sum, hn::Add(CountBits(d, vLo), CountBits(d, vHi)));
                --backLo;
                --backHi;
            }
        }
    }
    return hn::GetLane(hn::SumOfLanes(d, matches)) + 2 * hn::GetLane(hn::SumOfLanes(d, sum));
}
}  // namespace vec
#endif

#if HWY_TARGET == HWY_AVX2
#include "engine/measure/URotationKernelsAvx2-inl.h"
#endif

#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
// The baseline's cyclic kernels for |L| <= 128 bytes, with 16-byte vectors:
// the per-rotation run counters of URotationKernelsAvx2-inl.h (CountRuns),
// in Highway's portable operations. Lane r of vector v is rotation
// 16 v + r; c <= |S| <= 128, so a counter and the 2c - 1 it adds fit a
// byte.
namespace counts {
template <std::size_t V>
u64 CountRuns(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    const hn::Full128<std::uint8_t> d8;
    const hn::Repartition<u64, decltype(d8)> d64;
    constexpr std::size_t N = 16;
    // Row k reads N * V bytes from k <= N * V - 1; bytes past 2 |L| are read
    // only by the lanes past |L|, which are masked off.
    HWY_ALIGN unsigned char doubled[2 * N * V];
    std::memset(doubled, 0, sizeof doubled);
    std::memcpy(doubled, l, ll);
    std::memcpy(doubled + ll, l, ll);
    HWY_ALIGN unsigned char firstLanes[2 * N] = {};
    std::memset(firstLanes, 0xFF, ll - N * (V - 1));
    const auto valid = hn::Load(d8, firstLanes);
    hn::Vec<decltype(d8)> run[V];
    for (std::size_t v = 0; v < V; ++v) run[v] = hn::Zero(d8);
    auto sum = hn::Zero(d64);
    for (std::size_t k = 0; k < ls; ++k) {
        const auto c = hn::Set(d8, s[k]);
        for (std::size_t v = 0; v < V; ++v) {
            auto match = hn::VecFromMask(d8, hn::Eq(hn::LoadU(d8, doubled + k + N * v), c));
            if (v == V - 1) match = hn::And(match, valid);
            // match is all ones where the bytes meet: the run grows by one there and ends elsewhere.
            run[v] = hn::And(hn::Sub(run[v], match), match);
            sum = hn::Add(sum, hn::SumsOf8(hn::Add(hn::Add(run[v], run[v]), match)));  // 2c - 1, or 0
        }
    }
    return hn::GetLane(hn::SumOfLanes(d64, sum));
}

u64 Cyclic1(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    switch ((ll + 15) / 16) {
    case 1: return CountRuns<1>(l, ll, s, ls);
    case 2: return CountRuns<2>(l, ll, s, ls);
    case 3: return CountRuns<3>(l, ll, s, ls);
    default: return CountRuns<4>(l, ll, s, ls);
    }
}
u64 Cyclic2(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    switch ((ll + 15) / 16) {
    case 5: return CountRuns<5>(l, ll, s, ls);
    case 6: return CountRuns<6>(l, ll, s, ls);
    case 7: return CountRuns<7>(l, ll, s, ls);
    default: return CountRuns<8>(l, ll, s, ls);
    }
}
}  // namespace counts
#endif

#if HWY_TARGET == HWY_AVX3_DL
VELMORA_AVX512_INTRINSICS_BEGIN
#include "engine/measure/URotationKernelsAvx512-inl.h"
VELMORA_AVX512_INTRINSICS_END
#endif

// This target's normalization (UNormalize.cpp, the same targets), called
// directly rather than through the dispatch.
std::size_t Normalize(const unsigned char* p, std::size_t size, char* out, bool& fixpoint);

// Lays out a normal form of up to 128 bytes twice in its buffer where this
// target's kernel reads it so (see avx2::LayTwice).
inline void LayTwiceForKernel(char* normal, std::size_t n) {
#if HWY_TARGET == HWY_AVX2
    if (n <= 128) avx2::LayTwice(reinterpret_cast<unsigned char*>(normal), n);
#else
    (void)normal, (void)n;
#endif
}

// The rotation total of normal forms with |s| <= |l| <= 128 by this
// target's cyclic kernels that need no masks; false where it has none.
// l has been through LayTwiceForKernel.
inline bool CountWithoutMasks(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls,
                              u64& total) {
#if HWY_TARGET == HWY_AVX3_DL
    total = ll <= 64 ? avx512::Cyclic1(nullptr, nullptr, l, ll, s, ls) : avx512::Cyclic2(nullptr, nullptr, l, ll, s, ls);
#elif HWY_TARGET == HWY_AVX2
    total = avx2::CyclicLaidTwice(l, ll, s, ls);
#elif HWY_TARGET == HWY_AVX3
    total = ll <= 64 ? vec::Cyclic<1>(nullptr, nullptr, l, ll, s, ls) : vec::Cyclic<2>(nullptr, nullptr, l, ll, s, ls);
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    total = ll <= 64 ? counts::Cyclic1(nullptr, nullptr, l, ll, s, ls) : counts::Cyclic2(nullptr, nullptr, l, ll, s, ls);
#else
    (void)l, (void)ll, (void)s, (void)ls, (void)total;
    return false;
#endif
    return true;
}

TPairTotal RawPair(const char* a, std::size_t na, const char* b, std::size_t nb, char* outA, char* outB) {
    TPairTotal pair;
    bool fixpoint;
    const auto normalize = [&](const char* raw, std::size_t n, char* out) {
        return Normalize(reinterpret_cast<const unsigned char*>(raw), n, out, fixpoint);
    };
    // The longer raw phrase (almost always the longer normal form, the one
    // the kernel reads most) first, laid out for the kernel at once: the
    // other one's normalization is the time its stores take to settle.
    const bool aFirst = na >= nb;
    char* const first = aFirst ? outA : outB;
    const std::size_t firstLength = aFirst ? normalize(a, na, outA) : normalize(b, nb, outB);
    LayTwiceForKernel(first, firstLength);
    const std::size_t secondLength = aFirst ? normalize(b, nb, outB) : normalize(a, na, outA);
    pair.A = static_cast<std::uint16_t>(aFirst ? firstLength : secondLength);
    pair.B = static_cast<std::uint16_t>(aFirst ? secondLength : firstLength);
    if (pair.A == 0 || pair.B == 0) return pair;
    // With equal lengths b rotates.
    const bool aLonger = pair.A > pair.B;
    char* const longer = aLonger ? outA : outB;
    const std::size_t ll = aLonger ? pair.A : pair.B, ls = aLonger ? pair.B : pair.A;
    if (ll > 128) return pair;
    if (longer != first) LayTwiceForKernel(longer, ll);
    const auto* s = reinterpret_cast<const unsigned char*>(aLonger ? outB : outA);
    pair.Counted = CountWithoutMasks(reinterpret_cast<const unsigned char*>(longer), ll, s, ls, pair.Total);
    return pair;
}

// This target's set. Built by the compiler (addresses only): no start-up code.
constexpr TRotationKernels Kernels = {
#if HWY_TARGET == HWY_AVX3_DL
    {nullptr, avx512::Cyclic1, avx512::Cyclic2, CyclicKernel<3>, CyclicKernel<4>},
    {true, false, false, true, true},
#elif HWY_TARGET == HWY_AVX2
    {nullptr, avx2::Cyclic1, avx2::Cyclic2, CyclicKernel<3>, CyclicKernel<4>},
    {true, false, false, true, true},
#elif HWY_TARGET == HWY_AVX3
    {nullptr, vec::Cyclic<1>, vec::Cyclic<2>, CyclicKernel<3>, CyclicKernel<4>},
    {true, false, false, true, true},
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    {nullptr, counts::Cyclic1, counts::Cyclic2, CyclicKernel<3>, CyclicKernel<4>},
    {true, false, false, true, true},
#else
    {nullptr, CyclicKernel<1>, CyclicKernel<2>, CyclicKernel<3>, CyclicKernel<4>},
    {true, true, true, true, true},
#endif
    {nullptr, LinearKernel<1>, LinearKernel<2>, LinearKernel<3>, LinearKernel<4>},
    RawPair,
};

const TRotationKernels* KernelSet() { return &Kernels; }

}  // namespace HWY_NAMESPACE
}  // namespace velmora
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace velmora {
// Unqualified inside the namespace: with a single target compiled the
// dispatch is a plain call of N_<TARGET>::KernelSet.
HWY_EXPORT(KernelSet);
const TRotationKernels* Dispatch() { return VELMORA_DISPATCH(KernelSet)(); }
}  // namespace velmora

const TRotationKernels& RotationKernels() { return *velmora::Dispatch(); }
#endif  // HWY_ONCE
