#pragma once
// A review aid for memory content: which blocks of a set of UTF-8 memory
// sources a phrase would draw, best first, with where each one is written.
//
// A block is rated exactly as a reply rates it (TPattern::Rate against a
// one-line dialog holding the phrase as a person types it), so what the
// probe shows is what a new user with an empty User.mem would be offered.
#include <string>
#include <vector>

#include "engine/UBrain.h"

struct TProbeSource {
    std::string Name;  // shown as is (a file name)
    std::string Text;  // UTF-8 memory text, as stored
};

struct TProbeHit {
    double Rating = 0.0;
    std::string Where;    // "name:line" of the block's answer line
    std::string Context;  // the block's line nearest the answer, UTF-8 ("" for none)
    std::string Answer;   // UTF-8, as the reply would show it
};

// Reads the sources' blocks once; rates them for any number of phrases.
class TMemoryProbe {
public:
    explicit TMemoryProbe(const std::vector<TProbeSource>& sources);

    // The `top` best qualifying blocks (rating above zero) for a UTF-8
    // phrase, highest rating first, equal ratings in source order. Empty
    // when the reply would be "?".
    std::vector<TProbeHit> Probe(const std::string& phraseUtf8, std::size_t top);

    std::size_t BlockCount() const { return Blocks.size(); }

private:
    struct TBlock {
        TPattern Pattern;  // Rate() keeps its result here
        std::string Where;
    };
    std::vector<TBlock> Blocks;
};

// The whole report for a list of phrases (UTF-8 text, one phrase a line;
// empty lines and lines starting with '#' are skipped): each phrase on a
// line of its own, then up to `top` candidates, one a line:
//   "  0.900  01-greetings.txt:2  привет -> Привет! Как дела?"
// or "  -  no candidate: the reply is \"?\"".
std::string ProbeReport(TMemoryProbe& probe, const std::string& phrasesUtf8, std::size_t top);
