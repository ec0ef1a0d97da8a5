/*
 * Builds a suffix automaton over byte classes and adds per-state counts for the rotation measure.
 * Build gives each byte present a class and runs the online construction through Next, SetNext,
 * NewState and CopyTransitions, which hide whether transitions sit in a dense table or a hashed
 * one. It then sorts states by length, pushes end-position counts up the suffix links and sums
 * them back down into Accumulated. Step walks a cursor over another string and reads only ClassOf,
 * Link, Len, Occurrences and Accumulated.
 */
#include "engine/measure/USuffixAutomaton.h"

#include <algorithm>

namespace {
// No real key reaches this value: keys are state * Classes + class, both far below 2^32.
constexpr std::uint64_t EmptyKey = ~std::uint64_t{0};

// Spreads nearby keys, such as the classes of one state or the rows of consecutive states, across
// the table, since only the low bits survive the mask.
std::size_t HashKey(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}
}  // namespace

std::int32_t TSuffixAutomaton::Next(std::int32_t state, std::uint32_t cls) const {
    if (Dense) return Table[static_cast<std::size_t>(state) * Classes + cls];
    const std::uint64_t key = static_cast<std::uint64_t>(state) * Classes + cls;
    const std::size_t mask = Keys.size() - 1;
    // Linear probing; Build sizes the table to stay under half full, so a miss always ends at an
    // empty slot.
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (Keys[i] == key) return Values[i];
        if (Keys[i] == EmptyKey) return -1;
    }
}

void TSuffixAutomaton::SetNext(std::int32_t state, std::uint32_t cls, std::int32_t to) {
    if (Dense) {
        Table[static_cast<std::size_t>(state) * Classes + cls] = to;
        return;
    }
    const std::uint64_t key = static_cast<std::uint64_t>(state) * Classes + cls;
    const std::size_t mask = Keys.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (Keys[i] == key) {
            Values[i] = to;
            return;
        }
        if (Keys[i] == EmptyKey) {
            Keys[i] = key;
            Values[i] = to;
            ++Used;
            // Only a new key is listed for its state, so CopyTransitions can enumerate a state's
            // outgoing classes, which the hash table cannot do cheaply.
            Out[static_cast<std::size_t>(state)].push_back(cls);
            return;
        }
    }
}

// State ids are indices into the parallel vectors; a dense state gets a row of Classes entries,
// all -1 (no transition).
std::int32_t TSuffixAutomaton::NewState(std::size_t length, std::int32_t link) {
    const auto id = static_cast<std::int32_t>(Link.size());
    Link.push_back(link);
    Len.push_back(length);
    Occurrences.push_back(0);
    if (Dense) Table.resize(Table.size() + Classes, -1);
    else Out.emplace_back();
    return id;
}

// A dense copy is one row; a hashed copy replays the source's listed classes through SetNext,
// which also lists them for the target.
void TSuffixAutomaton::CopyTransitions(std::int32_t from, std::int32_t to) {
    if (Dense) {
        std::copy_n(Table.begin() + static_cast<std::ptrdiff_t>(from) * Classes, Classes,
                    Table.begin() + static_cast<std::ptrdiff_t>(to) * Classes);
        return;
    }
    const std::vector<std::uint32_t> classes = Out[static_cast<std::size_t>(from)];
    for (std::uint32_t cls : classes) SetNext(to, cls, Next(from, cls));
}

void TSuffixAutomaton::Build(const unsigned char* text, std::size_t size, std::size_t countFrom,
                             std::size_t denseLimit) {
    // Class 0 stands for every byte absent from text; the others are numbered by first appearance,
    // so "abca" gives a 1, b 2, c 3 and Classes 4.
    std::fill(std::begin(ClassOf), std::end(ClassOf), 0u);
    std::fill(std::begin(Counts), std::end(Counts), std::uint64_t{0});
    Classes = 1;
    for (std::size_t i = 0; i < size; ++i) {
        if (ClassOf[text[i]] == 0) ClassOf[text[i]] = Classes++;
        if (i >= countFrom) ++Counts[text[i]];
    }
    const std::size_t maxStates = 2 * size + 1;
    // maxStates bounds the states of an n-byte text, so the dense table needs at most maxStates *
    // Classes entries; above denseLimit the hashed table is used.
    Dense = maxStates * Classes <= denseLimit;
    Link.clear();
    Len.clear();
    Occurrences.clear();
    Table.clear();
    Out.clear();
    Keys.clear();
    Values.clear();
    Used = 0;
    Link.reserve(maxStates);
    Len.reserve(maxStates);
    Occurrences.reserve(maxStates);
    if (Dense) {
        Table.reserve(maxStates * Classes);
    } else {
        // Capacity is a power of two, so probes wrap with a mask; it is at least 16.
        std::size_t cap = 16;
        while (cap < 2 * (3 * size + 1)) cap <<= 1;  // at most 3n - 4 transitions
        Keys.assign(cap, EmptyKey);
        Values.assign(cap, -1);
        Out.reserve(maxStates);
    }

    NewState(0, -1);
    std::int32_t last = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t c = ClassOf[text[i]];
        const std::int32_t cur = NewState(Len[static_cast<std::size_t>(last)] + 1, 0);
        // Only a fresh state marks an end position; clones start at 0, so each counted position
        // enters the sums once before propagation.
        if (i >= countFrom) Occurrences[static_cast<std::size_t>(cur)] = 1;
        std::int32_t p = last;
        while (p != -1 && Next(p, c) == -1) {
            SetNext(p, c, cur);
            p = Link[static_cast<std::size_t>(p)];
        }
        // p == -1 means c followed no earlier suffix, and cur keeps the root link given by
        // NewState.
        if (p != -1) {
            const std::int32_t q = Next(p, c);
            if (Len[static_cast<std::size_t>(p)] + 1 == Len[static_cast<std::size_t>(q)]) {
                Link[static_cast<std::size_t>(cur)] = q;
            } else {
                // q also holds strings longer than p's plus c, so a clone takes length Len[p] + 1
                // and q's transitions, and the transitions on c into q from p and its links move
                // to the clone.
                const std::int32_t clone =
                    NewState(Len[static_cast<std::size_t>(p)] + 1, Link[static_cast<std::size_t>(q)]);
                CopyTransitions(q, clone);
                while (p != -1 && Next(p, c) == q) {
                    SetNext(p, c, clone);
                    p = Link[static_cast<std::size_t>(p)];
                }
                Link[static_cast<std::size_t>(q)] = clone;
                Link[static_cast<std::size_t>(cur)] = clone;
            }
        }
        last = cur;
    }

    // Counts flow from longer states to their suffix links; the accumulated
    // sums flow the other way, from the root down.
    const std::size_t states = Link.size();
    std::vector<std::int32_t> order(states);
    {
        // Counting sort by Len: after the prefix sums bucket[L] is the number of states shorter
        // than L, so order runs by ascending length with the root, the only state of length 0,
        // first.
        std::vector<std::size_t> bucket(size + 2, 0);
        for (std::size_t v = 0; v < states; ++v) ++bucket[Len[v] + 1];
        for (std::size_t k = 1; k < bucket.size(); ++k) bucket[k] += bucket[k - 1];
        for (std::size_t v = 0; v < states; ++v) order[bucket[Len[v]]++] = static_cast<std::int32_t>(v);
    }
    // Longest first, so each state's count is complete before it is added to its link; the root's
    // own count is never read.
    for (std::size_t k = states; k-- > 1;) {
        const auto v = static_cast<std::size_t>(order[k]);
        Occurrences[static_cast<std::size_t>(Link[v])] += Occurrences[v];
    }
    // State v stands for the suffixes of lengths Len[link] + 1 to Len[v], each ending at
    // Occurrences[v] counted positions. For text "ab" counted from 0, state "ab" has Occurrences 1
    // and the root as link, so Accumulated is 0 + 1 * 2 = 2, for "ab" and "b". Sums wrap modulo
    // 2^64.
    Accumulated.assign(states, 0);
    for (std::size_t k = 1; k < states; ++k) {
        const auto v = static_cast<std::size_t>(order[k]);
        const auto u = static_cast<std::size_t>(Link[v]);
        Accumulated[v] = Accumulated[u] + Occurrences[v] * static_cast<std::uint64_t>(Len[v] - Len[u]);
    }
}

std::uint64_t TSuffixAutomaton::Step(TCursor& cursor, unsigned char byte) const {
    const std::uint32_t c = ClassOf[byte];
    // Class 0 means the byte is nowhere in the text, so no suffix matches and the cursor restarts
    // at the root.
    if (c == 0) {
        cursor.State = 0;
        cursor.Length = 0;
        return 0;
    }
    std::int32_t v = cursor.State;
    std::int32_t to;
    while ((to = Next(v, c)) == -1) {
        // The root has a transition on every byte of the text, so this ends.
        v = Link[static_cast<std::size_t>(v)];
        // Following a link shortens the match to the link's longest string, the longest suffix of
        // it still in the automaton.
        cursor.Length = Len[static_cast<std::size_t>(v)];
    }
    cursor.State = to;
    ++cursor.Length;
    const auto s = static_cast<std::size_t>(to);
    const auto u = static_cast<std::size_t>(Link[s]);
    // The matched length lies in (Len[u], Len[s]], so only that many of s's lengths count. With
    // "ab" counted from 0, stepping 'b' from the root reaches state "ab" at length 1 and returns 0
    // + 1 * (1 - 0) = 1, the one occurrence of "b".
    return Accumulated[u] + Occurrences[s] * static_cast<std::uint64_t>(cursor.Length - Len[u]);
}
