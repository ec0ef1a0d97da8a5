#pragma once
// Deterministic generator of CP866 dialog text for tests and benchmarks:
// phrases of Russian words with punctuation (sometimes spaced the way people
// mistype it), a pool of common phrases that recur, and memory files made of
// blocks of up to four lines exactly as teaching appends them.
#include <cstdint>
#include <string>
#include <vector>

namespace testgen {

// splitmix64; the same seed gives the same sequence on every machine.
class TRng {
public:
    explicit TRng(std::uint64_t seed) : State(seed) {}
    std::uint64_t Next();
    // Uniform in [0, n); n > 0.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    bool Chance(int percent) { return Below(100) < static_cast<std::uint32_t>(percent); }

private:
    std::uint64_t State;
};

class TDialogGenerator {
public:
    explicit TDialogGenerator(std::uint64_t seed);

    // One line of 5 to 120 bytes: a common phrase or a fresh one.
    std::string Phrase();
    // A freshly composed phrase of about the given length (5..120 bytes).
    std::string FreshPhrase(std::size_t length);
    // Teaching blocks ("\r\n\r\n" then up to four dialog lines, oldest first,
    // each followed by "\r\n") of simulated conversations, until the text
    // holds at least the given number of bytes.
    std::string Memory(std::size_t bytes);
    // A dialog history of the given number of lines, newest first.
    std::vector<std::string> Dialog(int lines);

    // Text more like real conversations than Phrase's: a vocabulary of
    // some thousands of words drawn by a skewed law (a few very often, most
    // seldom), lines of one to several sentences whose lengths spread
    // widely (a few bytes to several hundred, about 90 on average), few
    // lines repeated. A memory of it holds conversations as imported
    // dialog collections do: blocks of 2 to 8 consecutive lines, each line
    // once, now and then a single-line block.
    std::string VariedLine();
    std::string VariedMemory(std::size_t bytes);

    TRng& Rng() { return Random; }

private:
    std::string Word();
    std::string VariedWord();
    std::string VariedSentence(std::size_t length);
    TRng Random;
    std::vector<std::string> Words;   // CP866
    std::vector<std::string> Common;  // recurring phrases, CP866
    std::vector<std::string> Vocabulary;  // for the varied text: Words and composed ones, CP866
    std::vector<std::string> Replies;     // short recurring replies of the varied text
};

}  // namespace testgen
