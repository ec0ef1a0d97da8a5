#pragma once
// The two implementations behind NormalizeInto, for the engine to choose
// from and for tests to hold against each other. Each writes the normalized
// form of p[0, size) to out, which must have room for 2 * size + 64 bytes,
// returns its length, and sets fixpoint to false when normalizing the
// result again could change it (a space was kept in front of a mark).
#include <cstddef>

// One byte at a time; any processor.
std::size_t NormalizePlain(const unsigned char* p, std::size_t size, char* out, bool& fixpoint);

// 64 bytes at a time (see UNormalizeAvx512.cpp); only where
// NormalizeAvx512Usable() says the processor can run it.
std::size_t NormalizeAvx512(const unsigned char* p, std::size_t size, char* out, bool& fixpoint);
bool NormalizeAvx512Usable();
