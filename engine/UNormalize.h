#pragma once
// NormalizePhrase without allocations: the same bytes, written into a
// caller's buffer whose capacity is reused from call to call.
#include <cstddef>
#include <string>
#include <string_view>

// Writes the normalized form of text[0, size) into out (replacing its
// contents) and returns a view of it. Requires text not to point into out.
// Linear in size; out may grow to 2 * size bytes while it works.
std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out);

// The same, twice: the normalized form of the normalized form, which is what
// a memory block's context line is compared as (the block stores its lines
// normalized, and the measure normalizes its arguments again). scratch is a
// second reusable buffer; the view may point into either buffer.
std::string_view NormalizeTwiceInto(const char* text, std::size_t size, std::string& out,
                                    std::string& scratch);

// True when text[0, size) normalizes to the empty phrase: every byte is 0x20
// or less (spaces, tabs, control characters).
bool NormalizesToEmpty(const char* text, std::size_t size);
