#pragma once
// Generated phrase pairs for the differential tests: random bytes, CP866
// dialog text, text with "#" in it, few-letter alphabets (long runs and many
// coinciding positions) and pairs made from one another (rotations, small
// edits), at every length from 0 to 1,000 and at the 256-byte cut.
#include <string>
#include <utility>
#include <vector>

#include "DialogGenerator.h"

namespace testgen {

using TPair = std::pair<std::string, std::string>;

std::string RandomBytes(TRng& rng, std::size_t n);
// Text over the given alphabet.
std::string FromAlphabet(TRng& rng, std::size_t n, const std::string& alphabet);
// Dialog text of exactly n bytes (phrases joined by spaces).
std::string DialogText(TDialogGenerator& gen, std::size_t n);
// A relative of s: rotated, cut, with bytes changed, inserted or removed.
std::string Relative(TRng& rng, const std::string& s);

// count pairs of every kind with lengths up to maxLength (and always some
// at 0, 1, 255, 256, 257 and maxLength).
std::vector<TPair> MakePairs(std::uint64_t seed, std::size_t count, std::size_t maxLength);

// Bit pattern of a double, so that tests compare results bit for bit.
unsigned long long Bits(double x);

}  // namespace testgen
