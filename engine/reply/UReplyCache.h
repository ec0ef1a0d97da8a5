#pragma once
// The fast path of MakeReply and what it keeps from one reply to the next.
//
// The result is that of the plain engine, bit for bit: the same ratings,
// the same candidate list in the same order, the same draw. What differs is
// the work:
// - each memory file is kept (TMemoryFile) and only re-read or re-parsed
//   when its bytes changed;
// - a block needs the measure only for its context lines that face a
//   dialog line (lines facing nothing rate 0 or 1 without measuring), and a
//   distinct memory line is normalized and measured once per distinct
//   dialog line, on all cores;
// - those measures are kept per dialog line, so the next reply (the dialog
//   moved on by one turn) measures only against its new lines;
// - a dialog line far longer than typed phrases (a long memory line that
//   came back as the reply) is measured against all the shorter memory
//   lines at once, through one automaton of them (ULineSetTotals.h), so
//   that nothing grows with its length but the time to read it;
// - the candidates' final order is computed, not built by inserting one by
//   one (UCandidateOrder).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/UEngineOptions.h"
#include "engine/memory/UMemoryFile.h"
#include "platform/StringList.h"

struct TAnswer;
struct TReplyReport;

// One per dialog history; one call at a time (each call uses all cores).
class TReplyCache {
public:
    TReplyCache();
    ~TReplyCache();
    TReplyCache(const TReplyCache&) = delete;
    TReplyCache& operator=(const TReplyCache&) = delete;

    // Steps 2 to 5 of MakeReply: scans the system and then the user memory
    // of the dialog and chooses the reply ("?" without candidates). Throws
    // EFOpenError for a memory file that exists but cannot be opened.
    // measure rates the blocks. report, when given, receives the chosen
    // block and the best others.
    // rules choose among the rated blocks (reply/UAnswerChoice.h or
    // reply/UFittingRules.h).
    void Reply(const TStringList& dialog, const TStringList& saidLines, const std::string& systemFile,
               const std::string& userFile, TMeasureKind measure, TReplyRules rules, std::string& reply,
               TReplyReport* report = nullptr);

    // The candidate list that the plain scan builds before Choose prunes it:
    // every candidate, in list order, with its rating after the repetition
    // penalty. Fitting rules: every candidate but the floor blocks, best
    // first (equal ratings in file order), with its final rating and the
    // answer as the reply would show it.
    std::vector<TAnswer> Candidates(const TStringList& dialog, const TStringList& saidLines,
                                    const std::string& systemFile, const std::string& userFile,
                                    TMeasureKind measure, TReplyRules rules = TReplyRules::Classic);

    // The candidates of one memory file in file order, with their ratings
    // before the repetition penalty: what the plain scan hands to
    // InsertByRating, one after the other.
    std::vector<TAnswer> FileCandidates(const TStringList& dialog, const std::string& fileName,
                                        TMeasureKind measure);

    // A candidate as the scan finds it, before the repetition penalty.
    struct TFound {
        double Rating;
        std::uint32_t File;  // 0: system memory, 1: user memory
        std::uint32_t Line;  // the answer's distinct line in that file
        std::uint32_t Block; // the block's number in that file
        bool HasContext;
    };

private:
    struct TFileState;
    struct TAsked;  // what one reply was asked with
    // Rates every block; found gets the candidates (rating > 0; the fitting
    // rules leave out the floor blocks), ratings their final ratings.
    void Scan(const TStringList& dialog, const TStringList& saidLines, const std::string& systemFile,
              const std::string& userFile, TMeasureKind measure, TReplyRules rules, std::vector<TFound>& found,
              std::vector<double>& ratings);
    void ReplyFitting(const TAsked& asked, const std::vector<TFound>& found, const std::vector<double>& ratings,
                      std::string& reply, TReplyReport* report);
    std::string AnswerText(const TFound& f) const;  // normalized
    std::string ShownText(const TFound& f) const;   // as stored, trimmed
    void Describe(const TAsked& asked, std::uint32_t file, std::uint32_t block, std::uint32_t answer, double rating,
                  struct TReplySource& into) const;

    std::unique_ptr<TFileState> Files[2];
};
