#pragma once
// The rotation measure (FastSimilarity) computed without |L| x |S| byte
// comparisons.
//
// The measure adds, for every rotation of the long phrase L laid over the
// short phrase S, the squares of the runs of coinciding positions. A run of
// length n adds n * n = 1 + 3 + ... + (2n - 1), that is 2c - 1 for each of
// its positions, c being the position's place in its run. Hence
//     total = 2 * sum(c) - (number of coinciding (k, p) pairs)
// where c for the pair (position k of S, position p of L) is the length of
// the common suffix of S[0..k] and of L read cyclically up to p. The kernels
// compute sum(c) bit-parallel over the positions of one phrase (up to 256
// bytes), or through a suffix automaton for longer phrases. Every sum is
// taken modulo 2^64, exactly as the plain 64-bit sum wraps.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/measure/USuffixAutomaton.h"

// The plain measure's integer total for normalized phrases s and l with
// 0 < |s| <= |l| (l is the phrase that rotates).
std::uint64_t RotationTotal(std::string_view s, std::string_view l);

// Byte masks of one phrase of at most 256 bytes (bit p of mask b: the
// phrase holds b at position p), for measuring it against several phrases.
// Set, use, Clear: the table is all zero between uses, so that setting it
// costs only the phrase's length. Kernels that compare the bytes directly
// need no table, and then none is built.
class TPhraseMasks {
public:
    static constexpr std::size_t MaxLength = 256;
    // |phrase| <= MaxLength. always: build the tables even where the cyclic
    // kernels in use need none (the linear kernels always read them).
    void Set(std::string_view phrase, bool always = false);
    void Clear();
    std::string_view Phrase() const { return Text; }
    const std::uint64_t* Masks() const { return Table; }
    const std::uint64_t* Counts() const { return ByteCount; }
    std::size_t Words() const { return WordCount; }
    bool Built() const { return Built_; }

private:
    std::uint64_t Table[256 * 4] = {};
    std::uint64_t ByteCount[256] = {};
    std::size_t WordCount = 0;
    bool Built_ = false;  // the tables are set (the kernels in use read them)
    std::string_view Text;
};

// The rotation measure of one fixed normalized phrase A, given as the first
// argument, against many normalized phrases B given as the second: the same
// doubles as FastSimilarity(A, B) on phrases already normalized. Prepare,
// then Measure from any number of threads at the same time.
//
// A phrase A of up to MaxBitParallel bytes gets its byte masks. A longer
// one can get suffix automata, after which each measure costs O(|B|); but
// they take about a microsecond and a few hundred bytes per byte of A to
// build, so they pay only when many phrases are measured against A. Without
// them a pair costs what FastSimilarity costs, O(|A|) for a short B.
class TRotationMeasure {
public:
    TRotationMeasure();
    ~TRotationMeasure();
    TRotationMeasure(const TRotationMeasure&) = delete;
    TRotationMeasure& operator=(const TRotationMeasure&) = delete;

    static constexpr std::size_t MaxBitParallel = 256;

    // The automata of a phrase longer than MaxBitParallel.
    enum class TAutomata {
        None,     // none: every pair measured on its own
        Shorter,  // the one for phrases B shorter than A (A rotates)
        All,      // that and the one for phrases B at least as long as A
    };
    // Makes a the fixed phrase and builds the automata asked for (only what
    // is not built yet when a already is the fixed phrase). Which automata
    // exist changes the cost of Measure, never its result. Not concurrent
    // with Measure.
    void Prepare(std::string_view a, TAutomata automata = TAutomata::All);
    double Measure(std::string_view b) const;
    // The same, given B's masks already set (|B| <= TPhraseMasks::MaxLength).
    double Measure(const TPhraseMasks& b) const;

    // Rough costs, in nanoseconds, for choosing the automata of a phrase of
    // aLength > MaxBitParallel bytes: building them, and measuring it
    // without them against one phrase of bLength bytes.
    static double BuildCost(std::size_t aLength, TAutomata automata);
    static double PairCost(std::size_t aLength, std::size_t bLength);

private:
    std::uint64_t TotalAsLong(std::string_view b) const;   // |A| > |B|: A rotates
    std::uint64_t TotalAsShort(std::string_view b) const;  // |A| <= |B|: B rotates

    std::string Text;
    std::size_t Length = 0;
    std::size_t Words = 0;                   // 64-bit words per mask, 0 above MaxBitParallel
    std::unique_ptr<std::uint64_t[]> Masks;  // 256 masks of Words words: positions of each byte in A
    std::uint64_t ByteCount[256] = {};
    // Above MaxBitParallel: the automaton of A (for A short) and of A A with
    // end positions counted in the second copy (for A long, rotating).
    std::unique_ptr<TSuffixAutomaton> Plain, Doubled;
};
