#include "platform/Random.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <sys/random.h>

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
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

int Random(int n) {
    if (n <= 0) return 0;
    const int r = static_cast<int>(Random() * n);
    return r < n ? r : n - 1;
}

void SetRandomSource(std::function<double()> source) { Source() = std::move(source); }

std::uint64_t SystemRandom64() {
    std::uint64_t v = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&v);
    std::size_t got = 0;
    while (got < sizeof v) {
        const ssize_t n = ::getrandom(bytes + got, sizeof v - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No random source (a very old kernel): the clock and an
            // address, so that at least no file can be made for every run.
            v ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 reinterpret_cast<std::uintptr_t>(&v);
            break;
        }
    }
    return v;
}
