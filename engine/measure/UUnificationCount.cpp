// The unification letter count (UPattern.h), compiled once per processor
// target by Highway (foreach_target.h re-includes this file for each).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/measure/UUnificationCount.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>
#include <cstdint>

#include "engine/measure/UKernelDispatch.h"
#include "engine/UPattern.h"

#ifndef VELMORA_UNIFICATION_SHARED
#define VELMORA_UNIFICATION_SHARED
// Compiled once, for every processor.
namespace {
inline std::uint32_t Max(std::uint32_t x, std::uint32_t y) { return x ^ ((x ^ y) & (0u - static_cast<std::uint32_t>(x < y))); }
}  // namespace

int UnificationLetterCountPlain(std::string_view a, std::string_view b) {
    const std::size_t n = std::min<std::size_t>(a.size(), TUnificator::MaxLength);
    const std::size_t m = std::min<std::size_t>(b.size(), TUnificator::MaxLength);
    // For the previous row and, as the row advances, the current one:
    // count[j] is the cell's letter count; stepped[j] the letter count of
    // the cell once stepped past one byte (its last letter, if it ends in
    // one, turned into the gap mark). Row 0 and column 0 ("#" and the empty
    // cell) are all zero. A coinciding byte extends the diagonal cell; any
    // other takes the richest of the diagonal and the two neighbours
    // stepped past, and then ends in a gap mark (stepped = count).
    std::uint32_t count[TUnificator::MaxLength + 1] = {};
    std::uint32_t stepped[TUnificator::MaxLength + 1] = {};
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ai = static_cast<unsigned char>(a[i]);
        const std::uint32_t letter = ai != '#';
        std::uint32_t diagonal = 0;  // cell (i - 1, j - 1)
        std::uint32_t left = 0;      // stepped count of cell (i, j - 1)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::uint32_t up = count[j];
            // Branch-free (masks instead of conditions): whether bytes
            // coincide, and which neighbour is richest, cannot be predicted.
            const std::uint32_t du = Max(diagonal, stepped[j]);
            const std::uint32_t richest = Max(du, left);
            const std::uint32_t same = 0u - static_cast<std::uint32_t>(ai == pb[j - 1]);
            const std::uint32_t s = richest ^ ((richest ^ diagonal) & same);
            count[j] = richest ^ ((richest ^ (diagonal + letter)) & same);
            stepped[j] = s;
            left = s;
            diagonal = up;
        }
    }
    return static_cast<int>(count[m]);
}
#endif  // VELMORA_UNIFICATION_SHARED

HWY_BEFORE_NAMESPACE();
namespace velmora {
namespace HWY_NAMESPACE {

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || \
    HWY_TARGET == HWY_SSSE3 || HWY_TARGET == HWY_NEON
// A row of the table a vector of 16-bit cells at a time (8, or 16 on AVX2
// for long rows), as the AVX-512 form does it with 32 for long rows: along a row,
// a cell's stepped count is the richest of the diagonal and the cell above
// stepped past, or of the cell to its left stepped past; where the bytes
// coincide it is the diagonal count instead, and the chain starts again
// there. That is a running maximum that restarts at every coinciding byte
// (a segmented scan), done in log2(lanes) doubling steps.
namespace hn = hwy::HWY_NAMESPACE;
namespace vec {
constexpr std::size_t MaxColumns = TUnificator::MaxLength;
constexpr std::size_t NarrowColumns = 64;  // columns (bytes of b) done in 8 lanes

// Lane t of the result: lane t - L of the row of lanes (below, x) - x's
// lanes moved up by L, below's top L lanes under them.
template <int L, class D>
inline hn::Vec<D> Up(D d, hn::Vec<D> x, hn::Vec<D> below) {
#if HWY_TARGET == HWY_AVX2
    if constexpr (hn::MaxLanes(D()) == 16) {
        // Two 128-bit blocks: the middle one (below's upper, x's lower) gives
        // each block of x the lanes it takes in.
        const hn::Vec<D> middle = hn::ConcatLowerUpper(d, x, below);
        if constexpr (L == 8) {
            return middle;
        } else {
            return hn::CombineShiftRightBytes<16 - 2 * L>(d, x, middle);
        }
    }
#endif
    return hn::CombineShiftRightBytes<16 - 2 * L>(d, x, below);
}

// Every lane: the top lane of x.
template <class D>
inline hn::Vec<D> Top(D d, hn::Vec<D> x) {
#if HWY_TARGET == HWY_AVX2
    if constexpr (hn::MaxLanes(D()) == 16) return hn::Broadcast<7>(hn::ConcatUpperUpper(d, x, x));
#endif
    (void)d;
    return hn::Broadcast<7>(x);
}

// One doubling step of the segmented maximum: lanes after no restart
// within L lanes below take the maximum of those lanes too.
template <int L, class D>
inline void Step(D d, hn::Vec<D>& s, hn::Vec<D>& start) {
    const hn::Vec<D> zero = hn::Zero(d);
    s = hn::Max(s, hn::AndNot(start, Up<L>(d, s, zero)));
    start = hn::Or(start, Up<L>(d, start, zero));
}

template <class D>
int LetterCountOf(D d, const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    using V = hn::Vec<D>;
    constexpr std::size_t lanes = hn::MaxLanes(D());
    const std::size_t vectors = (m + lanes - 1) / lanes;
    HWY_ALIGN std::uint16_t count[MaxColumns], stepped[MaxColumns], bytes[MaxColumns];
    for (std::size_t j = 0; j < vectors * lanes; ++j) {
        count[j] = stepped[j] = 0;
        // Columns past the end hold 0xFFFF, which no byte equals.
        bytes[j] = j < m ? b[j] : 0xFFFF;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const V ai = hn::Set(d, a[i]);
        const V letter = hn::Set(d, a[i] != '#' ? 1 : 0);
        V aboveBefore = hn::Zero(d);  // the previous row's vector v - 1 (column 0: zero)
        V left = hn::Zero(d);         // the stepped count of the column before the vector, in every lane
        for (std::size_t v = 0; v < vectors; ++v) {
            const V above = hn::Load(d, count + v * lanes);
            const V diagonal = Up<1>(d, above, aboveBefore);
            const auto same = hn::Eq(hn::Load(d, bytes + v * lanes), ai);
            V s = hn::IfThenElse(same, diagonal, hn::Max(diagonal, hn::Load(d, stepped + v * lanes)));
            V start = hn::VecFromMask(d, same);
            Step<1>(d, s, start);
            Step<2>(d, s, start);
            Step<4>(d, s, start);
            if constexpr (lanes == 16) Step<8>(d, s, start);
            // Lanes with no restart before them also take the left column.
            s = hn::Max(s, hn::AndNot(start, left));
            hn::Store(hn::IfThenElse(same, hn::Add(diagonal, letter), s), d, count + v * lanes);
            hn::Store(s, d, stepped + v * lanes);
            left = Top(d, s);
            aboveBefore = above;
        }
    }
    return count[m - 1];
}

// Rows of a few vectors are done faster in 8-lane vectors: the wider ones
// spend more on moving lanes across their halves than they save (typed
// phrases: about 480 ns a pair in 8 lanes against 620 in 16 and 680 in the
// 32 of the AVX-512 form, on one AMD processor of 2026).
int LetterCountNarrow(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    return LetterCountOf(hn::CappedTag<std::uint16_t, 8>(), a, n, b, m);
}
}  // namespace vec

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
VELMORA_AVX512_INTRINSICS_BEGIN
#include "engine/measure/UPatternAvx512-inl.h"
VELMORA_AVX512_INTRINSICS_END

int LetterCount(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    if (n == 0 || m == 0) return 0;
    if (m <= vec::NarrowColumns) return vec::LetterCountNarrow(a, n, b, m);
    return avx512::LetterCount(a, n, b, m);
}
#else
int LetterCount(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    if (n == 0 || m == 0) return 0;
    const hn::ScalableTag<std::uint16_t> full;
    if (hn::MaxLanes(full) == 8 || m <= vec::NarrowColumns) return vec::LetterCountNarrow(a, n, b, m);
    return vec::LetterCountOf(full, a, n, b, m);
}
#endif
#else
// One cell at a time.
int LetterCount(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    return UnificationLetterCountPlain(std::string_view(reinterpret_cast<const char*>(a), n),
                                       std::string_view(reinterpret_cast<const char*>(b), m));
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace velmora
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace velmora {
// Unqualified inside the namespace: with a single target compiled the
// dispatch is a plain call of N_<TARGET>::LetterCount.
HWY_EXPORT(LetterCount);
int Dispatch(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    return VELMORA_DISPATCH(LetterCount)(a, n, b, m);
}
}  // namespace velmora

int UnificationLetterCount(std::string_view a, std::string_view b) {
    const std::size_t n = std::min<std::size_t>(a.size(), TUnificator::MaxLength);
    const std::size_t m = std::min<std::size_t>(b.size(), TUnificator::MaxLength);
    return velmora::Dispatch(reinterpret_cast<const unsigned char*>(a.data()), n,
                             reinterpret_cast<const unsigned char*>(b.data()), m);
}
#endif  // HWY_ONCE
