/*
 * Draws numbers from one global 64-bit state that each Next call advances and that Randomize and
 * RandSeed reset; a set source overrides Random() and, through it, Random(n).
 */
#include "platform/Random.h"

#include <chrono>

namespace {
std::uint64_t state = 0x853c49e6748fea9bULL;
std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

std::uint64_t Next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

void Randomize() {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    state = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count());
}

void RandSeed(std::uint32_t seed) { state = seed; }

double Random() {
    if (Source()) return Source()();
    // The top 53 bits times 2^-53 give a double in [0, 1).
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

int Random(int n) {
    if (n <= 0) return 0;
    const int r = static_cast<int>(Random() * n);
    // Clamps to n - 1 any product that reaches n, such as one rounded up.
    return r < n ? r : n - 1;
}

void SetRandomSource(std::function<double()> source) { Source() = std::move(source); }
