#pragma once
// Bit-parallel kernels of the rotation measure, compiled once per processor
// target (URotationKernels.cpp); the engine uses the set of the processor
// tier in use (UCpuTier.h).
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

// Raw phrases of up to PairMaxRaw bytes go through RawPair: normalized into
// the caller's buffers of PairBuffer bytes (the vector forms write whole
// vectors past the end of the normal form, which is at most twice as long
// as the phrase; a normal form of up to 128 bytes may be laid out twice,
// with up to 128 bytes more) and counted in the same call.
inline constexpr std::size_t PairMaxRaw = 128;
inline constexpr std::size_t PairBuffer = 2 * PairMaxRaw + 64;

// Sixteen bytes, so that it comes back in two registers rather than
// through memory (the caller's formula waits for it).
struct TPairTotal {
    std::uint64_t Total = 0;
    std::uint16_t A = 0, B = 0;  // the lengths of the normal forms (<= 2 * PairMaxRaw)
    bool Counted = false;        // Total is their rotation total (both non-empty)
};
static_assert(sizeof(TPairTotal) == 16 && 2 * PairMaxRaw <= 0xFFFF);

struct TRotationKernels {
    // Masks over the positions of L (|L| <= 256 bytes, `words` 64-bit words
    // per byte value, 256 of them); the rows are the bytes of S read once.
    // byteCount[b] is the number of positions of L holding b. Kernels that
    // do not need the masks (NeedsMasks false) may use them when given;
    // they read L itself (always given) when masks is null.
    std::uint64_t (*Cyclic[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls);
    bool NeedsMasks[5];
    // Masks over the positions of S (|S| <= 256); the rows are the bytes of
    // L read cyclically, after a warm-up of |S| - 1 bytes.
    std::uint64_t (*Linear[5])(const std::uint64_t* masks, const std::uint64_t* byteCount,
                               std::size_t ls, const unsigned char* l, std::size_t ll);
    // Normalizes a[0, na) into outA and b[0, nb) into outB (na, nb <=
    // PairMaxRaw) and counts the rotation total of the normal forms where
    // both are non-empty, the longer is at most 128 bytes and this set has a
    // cyclic kernel without masks for it (with equal lengths b rotates, as
    // in FastSimilarity). Otherwise Counted is false and the caller goes on
    // from the normal forms. One call per pair: the typical pair of short
    // phrases costs less than a hundred nanoseconds, of which separate
    // dispatched calls of the normalization and the kernel took 6 to 8 %.
    TPairTotal (*RawPair)(const char* a, std::size_t na, const char* b, std::size_t nb, char* outA, char* outB);
};

// The set of the processor tier in use; the reference stays valid, but
// after UseCpuTier another set is the one in use.
const TRotationKernels& RotationKernels();
