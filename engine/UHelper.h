#pragma once
// Small routines shared by the engine and the windows: the command-line
// switch test, the file append, the code-page converters and the exit test.
#include <cstdint>
#include <string>
#include <string_view>

// True when a command-line parameter equals text once the ASCII letters a..z
// of both are upper-cased; every other byte must match exactly.
bool HasParam(const std::string& text);

// Appends text to the file with a single write, creating the file when it
// does not exist; adds nothing (no line break). Throws EFOpenError when the
// file cannot be opened or created and EFWriteError when the write fails or
// falls short, so a failure never passes as success. Returns where the text
// ends in the file (see TakeBackAppend in platform/Files.h).
std::uint64_t AppendToFile(const std::string& fileName, const std::string& text);

// The 64 letters of the Russian alphabet without Ё and ё (the 32 capitals,
// then the 32 small letters), position for position in CP866 and in
// Windows-1251. The converters pair exactly these bytes.
inline constexpr std::string_view DosLetters{
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
    64};
inline constexpr std::string_view WinLetters{
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
    64};

// CP866 -> Windows-1251 and back, byte for byte (lengths stay equal). The 64
// letters pair as the tables above; every other character both pages hold
// maps to its counterpart; a character the target
// page lacks becomes a one-byte ASCII stand-in (quotes '"', dashes '-', the
// ellipsis '.', box lines '-', '|' or '+', anything else '?').
std::string DosToWin(const std::string& text);
std::string WinToDos(const std::string& text);

// True for an empty phrase, for "bye", "exit" or "abort" as a whole (ASCII
// letters in any case), and for any phrase containing "[exit]". Not trimmed.
bool IsExitPhrase(const std::string& phrase);
