#pragma once
// The program's one pseudo-random generator (splitmix64). Not for secrets.
#include <cstdint>
#include <functional>

void Randomize();                   // seed from the clock
void RandSeed(std::uint32_t seed);  // deterministic seed
double Random();                    // uniform in [0, 1)
int Random(int n);                  // uniform in [0, n); 0 when n <= 0

// Test seam: while set, Random() returns source() (which must lie in [0, 1))
// and Random(n) is derived from it. Pass an empty function to clear.
void SetRandomSource(std::function<double()> source);

// Random bits from the operating system (getrandom), for keys that must not
// be guessed from outside, such as the keys of hash tables filled from
// files. Independent of the generator above: drawing them changes no
// sequence that RandSeed fixes.
std::uint64_t SystemRandom64();
