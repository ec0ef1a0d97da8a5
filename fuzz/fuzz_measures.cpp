// The similarity measures and the normalization against the plain
// reference: the same bytes and bit-identical doubles.
//
// Input: phrase A 0xFF phrase B.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "ReferenceEngine.h"
#include "engine/UBrain.h"

namespace {
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = SplitInput(data, size, 2);
    const std::string& a = parts[0];
    const std::string& b = parts[1];
    if (NormalizePhrase(a) != reference::NormalizePhrase(a)) std::abort();
    if (!SameBits(FastSimilarity(a, b), reference::FastSimilarity(a, b))) std::abort();
    if (!SameBits(FastSimilarity(b, a), reference::FastSimilarity(b, a))) std::abort();
    if (!SameBits(SlowSimilarity(a, b), reference::SlowSimilarity(a, b))) std::abort();
    return 0;
}
