#pragma once
// Suffix automaton of a byte string, with each state's count of end
// positions at or after a given position. The rotation measure uses it for
// phrases too long for its bit-parallel kernels: feeding another string
// through the automaton yields, byte by byte, the longest suffix read so far
// that occurs in the automaton's string, and from the counts the number of
// (position, length) occurrences of all shorter suffixes.
#include <cstddef>
#include <cstdint>
#include <vector>

class TSuffixAutomaton {
public:
    // Builds the automaton of text[0, size). An end position counts when it
    // is at least countFrom. Linear in size times the number of distinct
    // bytes (a dense table), or a hashed table when that would be more than
    // denseLimit entries.
    static constexpr std::size_t DenseLimit = std::size_t{1} << 24;
    void Build(const unsigned char* text, std::size_t size, std::size_t countFrom,
               std::size_t denseLimit = DenseLimit);

    // Reading position: state and matched length.
    struct TCursor {
        std::int32_t State = 0;
        std::size_t Length = 0;
    };

    // Moves the cursor past byte c (the longest suffix of what was read,
    // followed by c, that occurs in the text) and returns the sum, over every
    // suffix of the matched string, of its counted occurrences (mod 2^64).
    std::uint64_t Step(TCursor& cursor, unsigned char c) const;

    // Occurrences of byte c at counted end positions.
    std::uint64_t ByteCount(unsigned char c) const { return Counts[c]; }

private:
    std::int32_t Next(std::int32_t state, std::uint32_t cls) const;
    void SetNext(std::int32_t state, std::uint32_t cls, std::int32_t to);
    std::int32_t NewState(std::size_t length, std::int32_t link);
    void CopyTransitions(std::int32_t from, std::int32_t to);

    std::uint32_t Classes = 1;                 // class 0: a byte absent from the text
    std::uint32_t ClassOf[256] = {};
    std::uint64_t Counts[256] = {};
    std::vector<std::int32_t> Link;
    std::vector<std::size_t> Len;
    std::vector<std::uint64_t> Occurrences;    // counted end positions of each state
    std::vector<std::uint64_t> Accumulated;    // sum over the state and its suffix-link ancestors
    bool Dense = true;
    std::vector<std::int32_t> Table;           // dense: state * Classes + class
    // Hashed transitions: open addressing on key state * Classes + class.
    std::vector<std::uint64_t> Keys;
    std::vector<std::int32_t> Values;
    std::size_t Used = 0;
    std::vector<std::vector<std::uint32_t>> Out;  // hashed mode: classes leaving each state
};
