#pragma once
// The two single-byte code pages of the program, CP866 (engine, files) and
// Windows-1251 (screen), against Unicode, plus UTF-8 helpers for the console
// and the memory import/export tools.
#include <string>

// Unicode code point of a byte; bytes 0x00..0x7F are ASCII in both pages.
// Windows-1251 0x98 is unassigned and maps to U+FFFD.
char32_t Cp866ToUnicode(unsigned char b);
char32_t Cp1251ToUnicode(unsigned char b);
// The byte of a code point, or -1 when the page lacks it.
int UnicodeToCp866(char32_t u);
int UnicodeToCp1251(char32_t u);

// Decodes the UTF-8 character at s[i] (requires i < s.size()) and advances i
// past it. A malformed sequence (bad lead byte, missing continuation,
// overlong form, surrogate, beyond U+10FFFF) consumes one byte and yields
// kMalformedUtf8.
constexpr char32_t kMalformedUtf8 = 0xFFFFFFFF;
char32_t DecodeUtf8(const std::string& s, std::size_t& i);
// Appends the UTF-8 form of the code point u (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t u);

// Page text to UTF-8: every byte becomes its character.
std::string Cp866ToUtf8(const std::string& bytes);
std::string Cp1251ToUtf8(const std::string& bytes);
// UTF-8 to page text: a character the page lacks (and any malformed UTF-8
// sequence) becomes "?".
std::string Utf8ToCp866(const std::string& utf8);
std::string Utf8ToCp1251(const std::string& utf8);
