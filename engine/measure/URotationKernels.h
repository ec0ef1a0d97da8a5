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
};

// The set of the processor tier in use; the reference stays valid, but
// after UseCpuTier another set is the one in use.
const TRotationKernels& RotationKernels();
