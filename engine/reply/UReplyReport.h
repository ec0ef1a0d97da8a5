#pragma once
// Where the last reply came from: the block the draw chose and the best of
// the other candidates, as the engine rated them. Filled by every MakeReply
// from the candidate list it builds anyway (a few copied lines, nothing
// measured again), so a person can ask why it said what it said.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/UEngineOptions.h"

// Why a candidate of the fitting rules is not in the draw.
enum class TLeftOut : std::uint8_t {
    None,       // in the draw (or the classic rules chose)
    Echo,       // it says back the person's current phrase
    BelowDraw,  // rated below the draw's share of the best, or past its cap
    Floor,      // the best rated below the floor: the floor line was said instead
    Taught,     // a shipped block: what the person taught was drawn alone
};

struct TReplySource {
    std::string Text;                // the answer (CP866): normalized (classic), as stored but trimmed (fitting)
    double Rating = 0;               // final: after the repetition penalty (and the file's weight, fitting)
    bool HasContext = false;
    int File = 0;                    // 0: the system memory, 1: the user memory
    std::size_t Block = 0;           // 0-based block number in that file
    std::vector<std::string> Lines;  // the block as stored, oldest first; the last is the answer
    // What the rules did to it.
    int TimesSaid = 0;               // its rating was halved this many times
    double Weight = 1;               // the file's weight (fitting: taught blocks weigh more)
    // Fitting rules only: a compared pair disagreed on negation (its
    // measure was cut), and the rating with the letters compared as typed.
    bool NegationDisagrees = false;
    double AsTyped = 0;
    // Fitting rules only: an older context line of the block matched the
    // dialog's line worse than OlderLineZero, so it lowered the block.
    bool OlderLineWeak = false;
    TLeftOut LeftOut = TLeftOut::None;
};

struct TReplyReport {
    // How many other candidates the report keeps beside the chosen one.
    static constexpr std::size_t MaxOthers = 5;

    bool Made = false;          // a reply was made since the history began
    TReplyRules Rules = TReplyRules::Classic;  // the rules that chose
    bool HasChoice = false;     // false: no candidate was left and the reply is "?" or the floor line
    bool Floor = false;         // the reply is the floor line (fitting rules); Chosen is its block
    TReplySource Chosen;
    std::vector<TReplySource> Others;  // best first, without the chosen one
    double BestRating = 0;      // of the whole kept list (0 without candidates; fitting: the best not left out as an echo)
    std::size_t Kept = 0;       // candidates left after pruning
    std::string SystemFile, UserFile;
};
