#pragma once
// Conversion of memory files between the engine's CP866 bytes and UTF-8 text
// that any editor opens, so people can read and edit "Chat.mem" and their own
// "User.mem", and so the shipped memory can be kept as UTF-8 sources.
//
// Only characters and line breaks change; the block structure the engine
// reads (content lines, separator lines, their order) is kept both ways.
#include <stdexcept>
#include <string>
#include <vector>

// What an import made. Blocks and Lines are counted as the engine reads the
// result (content lines; blocks are runs of them between separator lines).
// A stand-in is a one-byte ASCII substitute for a character CP866 lacks
// (quotes '"', dashes '-', the ellipsis '.'), exactly as typed text gets it;
// a lost character became "?" because there is no fitting stand-in.
struct TMemoryImportStats {
    long long Blocks = 0;
    long long Lines = 0;
    long long StandIns = 0;
    long long Lost = 0;
};

// A source the importer refuses: what() names the line (counted from 1) and
// the reason.
struct EMemoryImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// UTF-8 text -> CP866 memory bytes.
// Refuses, with EMemoryImportError naming the first offending line: bytes
// that are not UTF-8 (a malformed sequence anywhere), and control
// characters other than tab and the line breaks (NUL, U+0001..U+001F,
// U+007F, U+0080..U+009F), since the engine reads a memory file only up to
// its first NUL and a control byte would hide in a reply. A source that
// starts with a UTF-16 byte-order mark (either order) is converted from
// UTF-16 first; UTF-16 without one is refused as such.
// Guarantees: a leading byte-order mark is dropped; every line break (CR LF,
// a lone CR, a lone LF) becomes CR LF and a last line without a break gets
// one, so every line of the result ends with CR LF (empty text stays empty).
// A character CP866 holds becomes its CP866 byte; one it lacks becomes the
// stand-in that WinToDos gives the same character typed in Windows-1251, so
// the memory matches what people type; anything else becomes "?". `stats`,
// when given, receives what the import made.
std::string ImportMemoryText(const std::string& utf8);
std::string ImportMemoryText(const std::string& utf8, TMemoryImportStats& stats);

// The lines both converters print after an import into outFile: the blocks
// and lines written, the characters given stand-ins and those lost.
std::string ImportSummary(const TMemoryImportStats& stats, const std::string& outFile);

// CP866 memory bytes -> UTF-8 text.
// Guarantees: every byte becomes its CP866 character, so nothing is lost;
// line breaks are split as the engine splits them (CR LF, a lone CR or a lone
// LF each end one line; LF CR is two breaks) and each is written as one LF.
// A last line without a break stays without one. No byte-order mark.
// ImportMemoryText(ExportMemoryText(m)) == m whenever every line of m ends
// with CR LF and m holds no control byte but tab (the importer refuses
// them); for any m the engine reads the same lines from both.
std::string ExportMemoryText(const std::string& cp866);

// Joins several UTF-8 memory sources into one text, in the order given, so
// that no block runs on from one source into the next: each source loses a
// leading byte-order mark, gets a final line break when it lacks one, and is
// followed by an empty line when another source comes after it.
std::string JoinMemorySources(const std::vector<std::string>& utf8Sources);

// File versions. Both read the whole input first, then replace the output
// with ReplaceFile (platform/ReplaceFile.h), so the output is either
// complete or untouched, keeps its permissions, and IN may be the same file
// as OUT.
// Throw EFOpenError ("Cannot open file X") when the input cannot be read,
// EFReadError when reading fails midway, EMemoryImportError for a refused
// source, and EFReplaceError ("Unable to write to X") when the output is
// read-only, cannot be created or writing it fails.
// Several sources are joined as JoinMemorySources joins them; a refused
// source is named in the error ("<file>: Line N: ...").
TMemoryImportStats ImportMemory(const std::string& inFile, const std::string& outFile);
TMemoryImportStats ImportMemory(const std::vector<std::string>& inFiles, const std::string& outFile);
void ExportMemory(const std::string& inFile, const std::string& outFile);

// A memory file mended so that the engine reads all of it: every run of NUL
// bytes (a crash can leave a zeroed stretch; the engine reads a memory file
// only up to its first NUL) becomes one CR LF, so the text on either side
// stays on lines of its own; every other byte is kept. RepairMemory reads
// inFile whole and writes the result to outFile as the converters do
// (ReplaceFile; outFile may be inFile). Both return how many NUL bytes and
// runs of them were replaced.
struct TMemoryRepairStats {
    long long NulBytes = 0;
    long long Runs = 0;
};
std::string RepairMemoryText(const std::string& cp866, TMemoryRepairStats& stats);
TMemoryRepairStats RepairMemory(const std::string& inFile, const std::string& outFile);
