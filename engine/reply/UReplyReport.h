#pragma once
// Where the last reply came from: the block the draw chose and the best of
// the other candidates, as the engine rated them. Filled by every MakeReply
// from the candidate list it builds anyway (a few copied lines, nothing
// measured again), so a person can ask why it said what it said.
#include <cstddef>
#include <string>
#include <vector>

struct TReplySource {
    std::string Text;                // the answer, normalized (CP866)
    double Rating = 0;               // after the repetition penalty
    bool HasContext = false;
    int File = 0;                    // 0: the system memory, 1: the user memory
    std::size_t Block = 0;           // 0-based block number in that file
    std::vector<std::string> Lines;  // the block as stored, oldest first; the last is the answer
};

struct TReplyReport {
    // How many other candidates the report keeps beside the chosen one.
    static constexpr std::size_t MaxOthers = 5;

    bool Made = false;          // a reply was made since the history began
    bool HasChoice = false;     // false: no candidate was left and the reply is "?"
    TReplySource Chosen;
    std::vector<TReplySource> Others;  // best first, without the chosen one
    double BestRating = 0;      // of the whole kept list (0 without candidates)
    std::size_t Kept = 0;       // candidates left after pruning
    std::string SystemFile, UserFile;
};
