#pragma once
// The last step of both similarity measures, from what their kernels count
// to the measure itself, in one place: the fast path, the per-line measures
// and the plain functions all finish through these, so that they agree to
// the bit (the order of the divisions is part of the result).
//
// Not for the vector kernel units: they include no inline code of the rest
// of the engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>

// The measure of two normalized phrases of which at least one is empty:
// 1 when both are, 0 when only one is.
inline double EmptyPhraseSimilarity(std::size_t aLength, std::size_t bLength) {
    return aLength == bLength ? 1.0 : 0.0;
}

// The rotation measure of two non-empty phrases from their rotation total:
// divided by the shorter phrase's length first, then by the longer one's.
inline double RotationSimilarity(std::uint64_t total, std::size_t aLength, std::size_t bLength) {
    const auto shorter = static_cast<double>(std::min(aLength, bLength));
    const auto longer = static_cast<double>(std::max(aLength, bLength));
    return static_cast<double>(total) / shorter / longer;
}

// The unification measure of two non-empty phrases from the letter count
// of their unification: m * m divided by |a| (the dialog line) first, then
// by |b| (the memory line).
inline double UnificationSimilarity(double letters, std::size_t aLength, std::size_t bLength) {
    return letters * letters / static_cast<double>(aLength) / static_cast<double>(bLength);
}
