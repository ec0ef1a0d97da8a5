#pragma once
// What the normalization of a phrase does, in one leaf header: the bytes it
// replaces, the marks it spaces, and NormalizePhrase. The vector kernels
// (UNormalize.cpp) build their byte tables from these constants; everything
// else that needs a phrase's normal form calls NormalizePhrase.
#include <cstddef>
#include <string>
#include <string_view>

// What NormalizePhrase replaces, position for position: the Cyrillic
// capital En (0x8D) by the Latin 'H', the Cyrillic small er (0xE0) by the
// Latin 'p', the tab by a space.
inline constexpr std::string_view ReplacedChars{"\x8D\xE0\x09", 3};
inline constexpr std::string_view ReplacementChars{"Hp ", 3};
// The first LookAlikeCount pairs are letters: Cyrillic letters stored as
// the Latin letters they look like.
inline constexpr std::size_t LookAlikeCount = 2;
// The marks that get one space after them and lose one space before them.
inline constexpr std::string_view SpacedPunctuation{"!),.:;?]}", 9};

// Cleans a phrase for comparison: each of ReplacedChars becomes its
// counterpart in ReplacementChars; each of SpacedPunctuation gets one space
// after it and loses the one space directly before it; then bytes <= 0x20 are trimmed from both ends and every
// run of spaces shrinks to one. Linear in the phrase's length.
std::string NormalizePhrase(const std::string& phrase);
