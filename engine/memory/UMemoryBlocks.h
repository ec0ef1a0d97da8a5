#pragma once
// The blocks of a memory file as they stand in its bytes, for the tools that
// show, search and take back what the program learned. The engine reads the
// same blocks: lines split as the string list splits them (CR LF, a lone CR
// or a lone LF end a line, the text ends at its first NUL), a line that
// normalizes to empty separates blocks.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TMemoryBlock {
    // Bytes of the file from the start of the block's first line to the end
    // of its last line's break (or the end of the text).
    std::size_t Begin = 0, End = 0;
    // Byte offset where the removable span starts: the end of the previous
    // block, so that the separator lines above the block go with it; for
    // the first block, its own Begin.
    std::size_t GapBegin = 0;
    int FirstLine = 0;               // 1-based line number of its first line
    std::vector<std::string> Lines;  // as stored, oldest first; the last is the answer
};

// True for a line that separates blocks: one that normalizes to empty
// (NormalizePhrase), which is a line of nothing but bytes up to 0x20.
bool IsSeparatorLine(std::string_view line);

// Every block of the text, in file order.
std::vector<TMemoryBlock> SplitMemoryBlocks(std::string_view text);

// The text with the given blocks removed (indices into SplitMemoryBlocks of
// the same text; any order, duplicates allowed). A block goes together with
// the separator lines above it; the first block of the file takes the
// separators below it instead, so the file does not start with blank lines.
// Every other byte stays as it was, in order.
std::string WithoutBlocks(std::string_view text, const std::vector<TMemoryBlock>& blocks,
                          const std::vector<std::size_t>& remove);

// The search form of CP866 text: letters folded to small ones (Latin and
// Cyrillic, Ё included), and the look-alikes that normalization stores for
// Cyrillic letters (Latin p for р, Latin H for Н) folded to the Cyrillic
// letter, so a search finds a line in either form.
std::string SearchForm(std::string_view cp866);

// True when the search form of any line of the block contains the search
// form of needle. An empty needle matches every block.
bool BlockMatches(const TMemoryBlock& block, std::string_view needleCp866);
