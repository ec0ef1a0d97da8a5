#pragma once
// Conversion of memory files between the engine's CP866 bytes and UTF-8 text
// that any editor opens, so people can read and edit "Chat.mem" and their own
// "User.mem", and so the shipped memory can be kept as UTF-8 sources.
//
// Only characters and line breaks change; the block structure the engine
// reads (content lines, separator lines, their order) is kept both ways.
#include <string>
#include <vector>

// What an import had to change. A stand-in is a one-byte ASCII substitute for
// a character CP866 lacks (quotes '"', dashes '-', the ellipsis '.'), exactly
// as typed text gets it; a lost character became "?" because there is no
// fitting stand-in (or the UTF-8 was malformed there).
struct TMemoryImportStats {
    int StandIns = 0;
    int Lost = 0;
};

// UTF-8 text -> CP866 memory bytes.
// Requires nothing: any byte sequence is accepted.
// Guarantees: a leading byte-order mark is dropped; every line break (CR LF,
// a lone CR, a lone LF) becomes CR LF and a last line without a break gets
// one, so every line of the result ends with CR LF (empty text stays empty).
// A character CP866 holds becomes its CP866 byte; one it lacks becomes the
// stand-in that WinToDos gives the same character typed in Windows-1251, so
// the memory matches what people type; anything else becomes "?". NUL and
// other control characters pass through unchanged. `stats`, when given,
// receives the counts of stand-ins and lost characters.
std::string ImportMemoryText(const std::string& utf8);
std::string ImportMemoryText(const std::string& utf8, TMemoryImportStats& stats);

// CP866 memory bytes -> UTF-8 text.
// Guarantees: every byte becomes its CP866 character, so nothing is lost;
// line breaks are split as the engine splits them (CR LF, a lone CR or a lone
// LF each end one line; LF CR is two breaks) and each is written as one LF.
// A last line without a break stays without one. No byte-order mark.
// ImportMemoryText(ExportMemoryText(m)) == m whenever every line of m ends
// with CR LF; for any m the engine reads the same lines from both.
std::string ExportMemoryText(const std::string& cp866);

// Joins several UTF-8 memory sources into one text, in the order given, so
// that no block runs on from one source into the next: each source loses a
// leading byte-order mark, gets a final line break when it lacks one, and is
// followed by an empty line when another source comes after it.
std::string JoinMemorySources(const std::vector<std::string>& utf8Sources);

// File versions. Both read the whole input first, then write the output to a
// temporary file beside it and rename it into place, so the output is either
// complete or untouched (and IN may be the same file as OUT).
// Throw EFOpenError ("Cannot open file X") when the input cannot be read or
// the output cannot be created, EFReadError when reading fails midway and
// EFWriteError ("Cannot write to file X") when writing or renaming fails.
TMemoryImportStats ImportMemory(const std::string& inFile, const std::string& outFile);
void ExportMemory(const std::string& inFile, const std::string& outFile);

// Writes bytes as the whole content of a file, replacing it atomically as
// described above. Throws EFOpenError / EFWriteError.
void WriteWholeFileAtomically(const std::string& fileName, const std::string& bytes);
