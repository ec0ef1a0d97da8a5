#pragma once
// NormalizePhrase without allocations: the same bytes, written into a
// caller's buffer whose capacity is reused from call to call.
#include <cstddef>
#include <string>
#include <string_view>

// Writes the normalized form of text[0, size) into out (replacing its
// contents) and returns a view of it. Requires text not to point into out.
// Linear in size; out grows to 2 * size + 64 bytes (its size, not the
// result's: the view gives the result).
std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out);

// The same, twice: the normalized form of the normalized form, which is what
// a memory block's context line is compared as (the block stores its lines
// normalized, and the measure normalizes its arguments again). scratch is a
// second reusable buffer; the view may point into either buffer.
std::string_view NormalizeTwiceInto(const char* text, std::size_t size, std::string& out,
                                    std::string& scratch);
