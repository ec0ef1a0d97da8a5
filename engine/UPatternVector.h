#pragma once
// The unification letter count, 32 cells of a row at a time (see
// UPatternAvx512.cpp): the same number as UnificationLetterCount for
// a[0, n) and b[0, m), n, m <= 256. Only where UnificationAvx512Usable().
#include <cstddef>

int UnificationLetterCountAvx512(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m);
bool UnificationAvx512Usable();
