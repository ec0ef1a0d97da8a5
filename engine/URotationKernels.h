#pragma once
// Bit-parallel kernels of the rotation measure, shared by two translation
// units: one compiled for the plain instruction set, one with the
// population-count instruction (chosen at run time). Only the kernel table
// below is visible outside; everything else stays in the including unit.
//
// Notation (see URotationMeasure.h): c(k, p) is the length of the run of
// coinciding positions that ends at position k of the short phrase S on the
// rotation that lays position p of the long phrase L over it. Level j of a
// row is the mask of the positions whose c is at least j; level 1 is the
// mask of the positions holding the row's byte, level j + 1 is level j of
// the previous row moved one position on, and'ed with it. Levels are nested,
// so the first empty level ends them. sum(c) over a row is the sum of the
// levels' population counts.
#include <cstddef>
#include <cstdint>

struct TRotationKernels {
    // Masks over the positions of L (|L| <= 256 bytes, `words` 64-bit words
    // per byte value, 256 of them); the rows are the bytes of S read once.
    // byteCount[b] is the number of positions of L holding b. Kernels that
    // do not need the masks (NeedsMasks false) use them when given and read
    // L itself when masks is null.
    std::uint64_t (*Cyclic[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls);
    bool NeedsMasks[5];
    // Masks over the positions of S (|S| <= 256); the rows are the bytes of
    // L read cyclically, after a warm-up of |S| - 1 bytes.
    std::uint64_t (*Linear[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               std::size_t ls, const unsigned char* l, std::size_t ll);
};

const TRotationKernels& RotationKernelsPlain();
const TRotationKernels& RotationKernelsPopcnt();
// The population-count kernels with AVX-512 ones for |L| <= 128 bytes.
const TRotationKernels& RotationKernelsAvx512();
// The best set the processor runs.
const TRotationKernels& RotationKernelsBest();

#ifdef VELMORA_ROTATION_KERNELS_BODY
namespace {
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

const TRotationKernels Kernels = {
    {nullptr, CyclicKernel<1>, CyclicKernel<2>, CyclicKernel<3>, CyclicKernel<4>},
    {true, true, true, true, true},
    {nullptr, LinearKernel<1>, LinearKernel<2>, LinearKernel<3>, LinearKernel<4>},
};
}  // namespace
#endif
