#pragma once
// Comma text: a list of fields in one line, as a settings value holds it, and
// the integer reading rule that the settings file and its fields share.
#include <cstdint>
#include <string>
#include <vector>

// Splits a comma text into its fields.
// - Blanks (byte codes 1 to 32) before and after a field are skipped.
// - A field that begins with '"' runs to its closing quote; a doubled quote
//   inside stands for one quote; without a closing quote it runs to the end.
// - Any other field runs up to the next blank or comma, so an unquoted blank
//   ends a field ("MS Sans Serif" unquoted gives three fields).
// - One comma after a field, with the blanks that follow it, separates it
//   from the next field: nothing between two commas is an empty field, a
//   leading comma gives a leading empty field, a comma at the very end adds
//   no field, and an empty or all-blank text gives no field at all.
std::vector<std::string> SplitCommaText(const std::string& text);

// Joins fields with "," and nothing else. A field that holds a byte with code
// 0 to 32, a '"' or a ',' is written in double quotes with each inner quote
// doubled; every other field (an empty one included) is written bare.
// Guarantees SplitCommaText(JoinCommaText(f)) == f whenever f is empty or
// its last field is not empty (an empty last field would be a comma at the
// end, which reads as no field).
std::string JoinCommaText(const std::vector<std::string>& fields);

// The integer rule of settings values. Skips leading blanks (codes 1 to 32),
// then accepts either an optional sign and decimal digits within the signed
// 32-bit range, or one to eight hexadecimal digits after "$", "x" or "0x"
// (either letter case), taken as a 32-bit pattern ("$FFFFFFFF" is -1).
// Anything else - trailing text or blanks, an empty text, a lone sign - is
// not an integer. Returns true and sets value only for an integer.
bool TryStrToInt(const std::string& text, std::int32_t& value);
