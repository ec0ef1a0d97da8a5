#pragma once
// The reply engine: phrase normalization, the two similarity measures, the
// memory-file scan, the ranked candidate list and MakeReply.
//
// All text here is CP866 bytes; comparisons are byte-exact and
// case-sensitive. Every MakeReply sees the memory files as they are at that
// moment: what it keeps from earlier replies (the files' bytes and parse,
// the measures of the dialog's lines) is used only while the bytes are
// unchanged or only grew (UReplyCache.h, UMemoryFile.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UEngineOptions.h"
#include "engine/measure/UNormalForm.h"
#include "engine/reply/UAnswer.h"
#include "engine/reply/UReplyReport.h"
#include "platform/StringList.h"

// The phrase (CP866) with the Latin look-alikes of ReplacedChars turned
// back into their Cyrillic letters wherever they stand next to a Cyrillic
// letter: each run of look-alikes that touches one on either side ("Пpивет",
// "Hpав"). Other runs stay Latin ("PHP", "http"). Lengths stay equal;
// NormalizePhrase of the result equals NormalizePhrase of the phrase.
std::string RestoreLookAlikes(const std::string& phrase);

// s with its first byte moved to the end; shorter than 2 bytes: unchanged.
std::string RotateLeft(const std::string& s);

// The rotation measure of two phrases (normalized here): every rotation of
// the longer one laid over the start of the shorter one adds the squares of
// its runs of coinciding bytes; the sum is divided by |short|, then |long|.
// With equal lengths the second argument rotates. 1.0 for two empty
// phrases, 0.0 when exactly one is empty.
double FastSimilarity(const std::string& a, const std::string& b);

// The unification measure (normalized here): m * m / |a| / |b| where m is
// the letter count of the unification of the first 256 bytes of each.
double SlowSimilarity(const std::string& a, const std::string& b);

// SlowSimilarity when the engine-wide options (UEngineOptions.h) ask for
// the slow measure, else FastSimilarity: the signature has no room for
// options. a is the dialog line, b the memory line.
double Similarity(const std::string& a, const std::string& b);

class TReplyCache;  // engine/reply/UReplyCache.h

// Owns what the engine keeps between the replies of one dialog history
// (the memory files as last read, the measures of the dialog's lines). A
// copy starts empty: the cache belongs to one history and one thread.
class TReplyCacheHolder {
public:
    TReplyCacheHolder();
    ~TReplyCacheHolder();
    TReplyCacheHolder(const TReplyCacheHolder&);
    TReplyCacheHolder& operator=(const TReplyCacheHolder&);
    TReplyCache& Get();

private:
    std::unique_ptr<TReplyCache> Cache;
};

// The dialog history: newest line at index 0. Names the two memory files
// and carries the options its replies are made with. An empty name names no
// file: that memory gives nothing (a reply while the user memory cannot be
// read is made from the system memory alone).
class TBrain : public TStringList {
public:
    TBrain(std::string systemMemoryFile, std::string userMemoryFile, TEngineOptions options = EngineOptions());
    // Appends the line at the end (the oldest position) and records it in
    // AddedLines; returns its index.
    int Add(const std::string& line) override;

    std::string SystemMemoryFile, UserMemoryFile;
    TEngineOptions Options;  // the measure and whether replies teach
    TStringList AddedLines;  // every line given to Add, in call order; only grows
    // What MakeReply keeps from one reply to the next. It never changes a
    // reply: each one still sees the memory files as they are at that moment.
    TReplyCacheHolder ReplyCache;
    // Where the last reply of MakeReply came from (its block, rating and the
    // best other candidates).
    TReplyReport LastReply;
};

// One memory block while it is rated: the list holds its context lines in
// normalized form, nearest (the line above the answer) at index 0.
// The plain form of the scan: MakeReply rates its blocks in TReplyCache;
// this class serves the memory probe tool and the tests, one block at a
// time. Rates with Similarity, so with the engine-wide options' measure.
class TPattern : public TStringList {
public:
    // Takes the next line of the block. A line that normalizes to empty is a
    // separator: returns false and changes nothing.
    bool AddLine(const std::string& line);
    bool HasAnswer() const { return !Answer.empty(); }
    // Rates the block against the dialog, nearest lines weighing most, and
    // stores the result in Rating.
    double Rate(const TStringList& dialog);

    std::string Answer;  // the block's last line, normalized
    double Rating = 0.0;
};

// Candidates of one reply, best first (non-increasing Rating). Owns them.
// The plain form of the candidate list, used only by ScanMemoryFile and the
// tests: MakeReply orders and prunes its candidates through UCandidateOrder.
// Both follow the rules of reply/UAnswerChoice.h.
class TAnswers {
public:
    explicit TAnswers(const TStringList& saidLines);  // copies the lines

    // Halves the candidate's rating for every said line whose normalized form
    // equals its normalized text, then places it by bisection and returns the
    // index. Equal ratings met by the bisection go before the one probed.
    int InsertByRating(std::unique_ptr<TAnswer> answer);
    // Prunes (to 30 when the best has context; then everything below half
    // the best rating) and draws one candidate with probability proportional
    // to its rating; "?" when there is none.
    void Choose(std::string& reply);

    int Count() const { return static_cast<int>(Items.size()); }
    const TAnswer& operator[](int index) const;

private:
    std::vector<std::string> Said;  // the said lines, normalized
    std::vector<std::unique_ptr<TAnswer>> Items;
};

// Adds the qualifying blocks of one memory file (rating > 0) to answers, in
// file order, rated with the engine-wide options' measure (the signature
// has no room for options). A missing file contributes nothing; one that
// cannot be opened throws EFOpenError.
void ScanMemoryFile(const TStringList& dialog, const std::string& fileName, TAnswers& answers);

// The engine's entry: with teaching on (brain.Options.Autochat off and a
// user memory named) appends the dialog to the user memory as one block in
// one write, then scans the system and the user memory and chooses the
// reply. A memory file that exists but cannot be read throws EFileError (a
// block taught for this reply is taken back first). The dialog is unchanged
// (but for brain.ReplyCache). Uses all cores; not to be called for the same
// brain from two threads at once.
void MakeReply(TBrain& brain, bool teaching, std::string& reply);

// The candidate list of the reply MakeReply (without teaching) would make
// now, in list order, before Choose prunes it: the list the plain scan
// builds by inserting candidate after candidate.
std::vector<TAnswer> ReplyCandidates(TBrain& brain);

// The teaching block for a dialog: "\r\n\r\n", then every line from the
// oldest to the newest, each followed by "\r\n".
std::string TeachingBlock(const TStringList& dialog);
