#pragma once
// The common case of the normalization, where replacing three bytes is all
// it does (see UNormalize.cpp): writes the replaced bytes of p[0, size) to
// out and returns whether that is the normalized form.
#include <cstddef>

bool NormalizeSimpleAvx512(const unsigned char* p, std::size_t size, char* out);
