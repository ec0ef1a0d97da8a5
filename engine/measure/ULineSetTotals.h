#pragma once
// The rotation totals of one long phrase L against many shorter phrases S,
// through one suffix automaton of the short phrases instead of one of L.
//
// For |S| <= |L| the rotation measure's total is 2 * sum(c) - matches
// (URotationMeasure.h), and sum(c) counts the triples (string w, end of w
// in S, cyclic end of w in L): it is the sum over the strings w of S of
// occ_S(w) * occ_L(w). A generalized suffix automaton of all the phrases S
// groups their strings into states whose strings share their end positions
// in every phrase. Reading L cyclically once through it gives each state's
// weight W (the cyclic occurrences in L of its strings, summed over them);
// then sum(c) of phrase S is the sum, over the prefixes of S, of the weights
// on the suffix-link path of the prefix's state.
//
// The work is O(|L| + sum |S|) per automaton and the memory O(sum |S|):
// nothing grows with L. That is what a line of megabytes in the dialog
// needs, facing the context lines of every block; an automaton of L itself
// (doubled, for its rotations) would take gigabytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TLineSetTotals {
public:
    // Phrases are added until their bytes reach this; a caller with more
    // makes several sets (each costs one reading of L). A set this full
    // takes about 100 MB (states, transitions, the readers' counts).
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 20;
    // The most bytes a set holds (its states must number less than 2^24).
    static constexpr std::size_t MaxBytes = std::size_t{1} << 22;

    // Adds phrase s (0 < |s|) to the set and to its automaton; throws
    // std::length_error where the set would exceed MaxBytes.
    void Add(std::string_view s);
    std::size_t Count() const { return Starts.size(); }
    std::size_t Bytes() const { return Text.size(); }
    // The length of the i-th phrase added.
    std::size_t Length(std::size_t i) const {
        return (i + 1 < Starts.size() ? Starts[i + 1] : Text.size()) - Starts[i];
    }
    void Clear();

    // totals[i] := the rotation total (mod 2^64) of the i-th phrase added
    // against l, which rotates: RotationTotal(s_i, l) for every i. Every
    // phrase must be at most as long as l. L is read in `threads` stretches at once, each after a
    // warm-up of the longest phrase's length: worth it for a long L only.
    void Totals(std::string_view l, std::vector<std::uint64_t>& totals, std::size_t threads = 1) const;

    // Rough costs in nanoseconds, for choosing this way over others: adding
    // `bytes` of phrases, and reading a long phrase of `length` bytes once
    // on one thread.
    static double AddCost(std::size_t bytes);
    static double ReadCost(std::size_t length);

private:
    std::int32_t Next(std::int32_t state, unsigned char c) const;
    void SetNext(std::int32_t state, unsigned char c, std::int32_t to);
    std::int32_t NewState(std::uint32_t length, std::int32_t link);
    std::int32_t Extend(std::int32_t last, unsigned char c);
    void Grow();

    std::string Text;                   // the phrases, one after the other
    std::vector<std::uint32_t> Starts;  // where each phrase begins in Text
    struct TState {
        std::int32_t Link;  // the suffix link, -1 at the root
        std::uint32_t Len;  // the length of the state's longest string
    };
    std::vector<TState> States;  // together: the reading of L needs both at once
    std::int32_t Root[256];             // the root's transitions, the busiest
    // Other transitions: an open-addressing table on state * 256 + byte,
    // and each state's bytes listed (for copying them to a clone).
    struct TEdge {
        std::int32_t Sibling;  // the state's next edge, -1 at the end
        unsigned char Byte;
    };
    std::vector<TEdge> Edges;
    std::vector<std::int32_t> FirstEdge;  // by state, -1 without edges
    struct TSlot {
        std::uint32_t Key;  // state * 256 + byte; all ones where free
        std::int32_t To;
    };
    std::vector<TSlot> Slots;
    bool Fresh = true;                     // Root not yet initialized
};
