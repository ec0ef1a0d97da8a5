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

#include "engine/reply/UReplyReport.h"
#include "platform/StringList.h"

// What NormalizePhrase replaces, position for position: the Cyrillic
// capital En (0x8D) by the Latin 'H', the Cyrillic small er (0xE0) by the
// Latin 'p', the tab by a space.
inline constexpr std::string_view ReplacedChars{"\x8D\xE0\x09", 3};
inline constexpr std::string_view ReplacementChars{"Hp ", 3};
// The first LookAlikeCount pairs are letters: Cyrillic letters stored as
// the Latin letters they look like.
inline constexpr std::size_t LookAlikeCount = 2;
// The marks that get one space after them and lose one space before them.
inline constexpr std::string_view SpacedPunctuation{"!),.:;?]}", 9};

// Cleans a phrase for comparison: each of ReplacedChars becomes its
// counterpart in ReplacementChars; each of SpacedPunctuation gets one space
// after it and loses the one space directly before it; then bytes <= 0x20 are trimmed from both ends and every
// run of spaces shrinks to one. Linear in the phrase's length.
std::string NormalizePhrase(const std::string& phrase);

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

// SlowSimilarity when the program was started with "/slow", else
// FastSimilarity. a is the dialog line, b the memory line.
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

// The dialog history: newest line at index 0. Names the two memory files.
class TBrain : public TStringList {
public:
    TBrain(std::string systemMemoryFile, std::string userMemoryFile);
    // Appends the line at the end (the oldest position) and records it in
    // AddedLines; returns its index.
    int Add(const std::string& line) override;

    std::string SystemMemoryFile, UserMemoryFile;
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

struct TAnswer {
    TAnswer(std::string text, double rating, bool hasContext);
    std::string Text;
    double Rating;
    bool HasContext;
};

// Candidates of one reply, best first (non-increasing Rating). Owns them.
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
    TStringList SaidLines;
    std::vector<std::unique_ptr<TAnswer>> Items;
};

// Adds the qualifying blocks of one memory file (rating > 0) to answers, in
// file order. A missing file contributes nothing; one that cannot be opened
// throws EFOpenError.
void ScanMemoryFile(const TStringList& dialog, const std::string& fileName, TAnswers& answers);

// The engine's entry: with teaching on (and no "/autochat" switch) appends
// the dialog to the user memory as one block in one write, then scans the
// system and the user memory and chooses the reply. The dialog is unchanged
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
