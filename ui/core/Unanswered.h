#pragma once
// The phrases the program could not answer well, kept so that a person can
// teach it later: "Unanswered.txt" beside the conversation log, UTF-8, one
// record a line: "YYYY-MM-DD HH:MM:SS", a tab, the phrase.
#include <cstddef>
#include <string>
#include <vector>

#include "ui/core/RecordPages.h"

struct TReplyReport;

// A reply is weak when no candidate was left ("?") or the best one rated
// below this. A block whose only context line is the phrase itself rates
// 0.85 and more; one whose nearest line shares about half of its letters in
// runs rates about 0.3 (x - 0.1 - 0.05x for a measure x near 0.42), which is
// where replies stop reading as answers to the phrase.
inline constexpr double WeakReplyRating = 0.3;
bool IsWeakReply(const TReplyReport& report);

// The file name of the list for a conversation log: the same folder.
std::string UnansweredFileFor(const std::string& logFileName);

class TUnanswered {
public:
    explicit TUnanswered(std::string fileName);
    const std::string& FileName() const { return File; }

    // Appends one record in one write. phraseWin is Windows-1251, one line.
    void Record(const std::string& phraseWin, const std::string& when);

    struct TEntry {
        std::string When;    // its date and time ("" for a line without a tab)
        std::string Phrase;  // UTF-8
    };
    // What a record of the list (RecordPages.h, TRecordKind::Line) says.
    static TEntry EntryOf(const TRecord& record);
    // Takes the record's line, with its break, out of the file where it
    // was listed, keeping every other byte (CutParts: a streaming copy, or
    // a cut in place at the end); false when it is no longer there (list
    // again). Throws EFReplaceError when the file cannot be rewritten.
    bool Remove(const TRecord& record);

private:
    std::string File;
};
