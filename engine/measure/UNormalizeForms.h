#pragma once
// The two implementations behind NormalizeInto, for tests to hold against
// each other. Each writes the normalized form of p[0, size) to out, which
// must have room for 2 * size + 64 bytes, returns its length, and sets
// fixpoint to false when normalizing the result again could change it (a
// space was kept in front of a mark).
#include <cstddef>

// One byte at a time; any processor.
std::size_t NormalizePlain(const unsigned char* p, std::size_t size, char* out, bool& fixpoint);

// The vector form of the processor tier in use (UCpuTier.h).
std::size_t NormalizeKernel(const unsigned char* p, std::size_t size, char* out, bool& fixpoint);
