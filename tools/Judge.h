#pragma once
// Reply quality on the judged conversation set (JudgedSet.h): every
// exchange answered over a number of seeds by both rule sets, with the
// shipped memory built from its UTF-8 sources and an empty user memory, and
// the direct lessons taught into a user memory of their own and asked back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JudgedSet.h"
#include "engine/UBrain.h"

// What one reply was.
struct TJudgedReply {
    std::string Text;  // UTF-8, as shown
    bool Fits = false;
    bool Wrong = false;  // a "-" fragment matched
    bool Floor = false;  // the floor line
    bool Echo = false;   // says back the person's last phrase
    bool Question = false;  // "?"
};

class TJudge {
public:
    // Builds the system memory from the sources (UTF-8 memory files, joined
    // in the order given) in workFolder, which must exist and be empty.
    TJudge(const std::vector<std::string>& sources, std::string workFolder);

    // The reply to an exchange's dialog (its last four lines) with the given
    // rules and seed, judged.
    TJudgedReply Reply(const TJudgedExchange& exchange, TReplyRules rules, std::uint32_t seed);

    // How many of `seeds` seeds (1..seeds) give the lesson's answer to the
    // question at the start of a dialog (afterExchange: after a greeting
    // exchange), with every lesson of the set taught in the user memory.
    int LessonHits(const TJudgedLesson& lesson, const std::string& question, TReplyRules rules, int seeds,
                   bool afterExchange);
    // Teaches the lessons (one block each, as the direct-teaching tool
    // writes them) into the user memory that LessonHits uses.
    void TeachLessons(const std::vector<TJudgedLesson>& lessons);

    // Source file names of data/memory whose blocks the memory holds.
    bool HasSource(const std::string& name) const;

private:
    std::string SourceOf(std::size_t block) const;
    // The history for the rules over that user memory, emptied; kept from
    // call to call so that the memory is read and measured once.
    TBrain& Brain(TReplyRules rules, bool lessons);
    std::string Folder, ChatMem, EmptyUserMem, LessonsMem;
    std::unique_ptr<TBrain> Brains[2][2];  // [lessons][rules]
    std::vector<std::pair<std::string, std::size_t>> Sources;  // name, blocks up to and including it
};

// The whole report: per kind, the share of fitting replies over `seeds`
// seeds for both rule sets side by side (with the capitals and ё rows in
// small letters and е), the share that hit a "-" fragment, floors and
// echoes; then the lessons. misses: also list every reply of the fitting
// rules that did not fit.
std::string JudgeReport(TJudge& judge, const TJudgedSet& set, int seeds, int lessonSeeds, bool misses);

// The same exchanges with the person's lines in small letters, or with е
// for ё (for the capitals and ё comparison rows).
TJudgedExchange InSmallLetters(TJudgedExchange x);
TJudgedExchange WithoutYo(TJudgedExchange x);
