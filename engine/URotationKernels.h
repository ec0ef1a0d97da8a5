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
    // byteCount[b] is the number of positions of L holding b.
    std::uint64_t (*Cyclic[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               std::size_t ll, const unsigned char* s, std::size_t ls);
    // Masks over the positions of S (|S| <= 256); the rows are the bytes of
    // L read cyclically, after a warm-up of |S| - 1 bytes.
    std::uint64_t (*Linear[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               std::size_t ls, const unsigned char* l, std::size_t ll);
};

const TRotationKernels& RotationKernelsPlain();
const TRotationKernels& RotationKernelsPopcnt();

#ifdef VELMORA_ROTATION_KERNELS_BODY
namespace {
using u64 = std::uint64_t;
constexpr std::size_t MaxLevels = 258;

inline u64 Count(u64 x) { return static_cast<u64>(__builtin_popcountll(x)); }

template <std::size_t W>
struct TMask {
    u64 W_[W];
};

// Moves every bit one position up within `length` bits; cyclic: the top bit
// comes round to position 0. Bits at `length` and above are dropped by the
// caller's and with a byte mask.
template <std::size_t W, bool Cyclic>
inline TMask<W> Move(const TMask<W>& x, std::size_t topWord, std::size_t topBit) {
    TMask<W> y;
    u64 carry = Cyclic ? (x.W_[topWord] >> topBit) & 1 : 0;
    for (std::size_t w = 0; w < W; ++w) {
        y.W_[w] = (x.W_[w] << 1) | carry;
        carry = x.W_[w] >> 63;
    }
    return y;
}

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
// in an array that is only touched while such a run is alive.
template <std::size_t W, bool Cyclic>
struct TRows {
    TMask<W> L1{}, L2{}, L3{};
    TMask<W> Deep[MaxLevels];  // levels 4, 5, ...
    std::size_t DeepCount = 0;
    std::size_t TopWord, TopBit;
    u64 Sum = 0;  // sum over rows of the counts of levels 2 and up

    explicit TRows(std::size_t length) : TopWord((length - 1) / 64), TopBit((length - 1) % 64) {}

    inline void Row(const u64* e) {
        const TMask<W> n2 = And<W>(Move<W, Cyclic>(L1, TopWord, TopBit), e);
        const TMask<W> n3 = And<W>(Move<W, Cyclic>(L2, TopWord, TopBit), e);
        const TMask<W> n4 = And<W>(Move<W, Cyclic>(L3, TopWord, TopBit), e);
        Sum += CountAll<W>(n2) + CountAll<W>(n3);
        if (Any<W>(n4)) [[unlikely]] {
            Sum += CountAll<W>(n4);
            TMask<W> prev = Deep[0];
            Deep[0] = n4;
            std::size_t j = 1;
            for (; j <= DeepCount; ++j) {
                const TMask<W> next = And<W>(Move<W, Cyclic>(prev, TopWord, TopBit), e);
                if (!Any<W>(next)) break;
                prev = Deep[j];
                Deep[j] = next;
                Sum += CountAll<W>(next);
            }
            DeepCount = j;
        } else {
            DeepCount = 0;
        }
        for (std::size_t w = 0; w < W; ++w) L1.W_[w] = e[w];
        L2 = n2;
        L3 = n3;
    }
};

template <std::size_t W>
u64 CyclicKernel(const u64* masks, const u64* byteCount, std::size_t ll, const unsigned char* s,
                 std::size_t ls) {
    TRows<W, true> rows(ll);
    u64 matches = 0;
    for (std::size_t k = 0; k < ls; ++k) {
        const unsigned char c = s[k];
        matches += byteCount[c];
        rows.Row(masks + static_cast<std::size_t>(c) * W);
    }
    // total = 2 * sum(c) - matches, and sum(c) = matches + the deeper levels.
    return matches + 2 * rows.Sum;
}

template <std::size_t W>
u64 LinearKernel(const u64* masks, const u64* byteCount, std::size_t ls, const unsigned char* l,
                 std::size_t ll) {
    TRows<W, false> rows(ls);
    for (std::size_t i = ll - (ls - 1); i < ll; ++i) rows.Row(masks + static_cast<std::size_t>(l[i]) * W);
    rows.Sum = 0;
    u64 matches = 0;
    for (std::size_t p = 0; p < ll; ++p) {
        const unsigned char c = l[p];
        matches += byteCount[c];
        rows.Row(masks + static_cast<std::size_t>(c) * W);
    }
    return matches + 2 * rows.Sum;
}

const TRotationKernels Kernels = {
    {nullptr, CyclicKernel<1>, CyclicKernel<2>, CyclicKernel<3>, CyclicKernel<4>},
    {nullptr, LinearKernel<1>, LinearKernel<2>, LinearKernel<3>, LinearKernel<4>},
};
}  // namespace
#endif
