/*
 * Keeps the list of weakly answered phrases as a tab-separated UTF-8 file. Record converts a
 * Windows-1251 phrase and appends it as one line with its time. EntryOf splits a listed line back
 * into time and phrase. Remove cuts that line out again through the record's Cut part.
 */
#include "ui/core/Unanswered.h"

#include "engine/reply/UReplyReport.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/RewriteFile.h"

bool IsWeakReply(const TReplyReport& report) { return !report.HasChoice || report.BestRating < WeakReplyRating; }

std::string UnansweredFileFor(const std::string& logFileName) {
    const std::string dir = ExtractFileDir(logFileName);
    // A bare name with no folder part gives the bare list name, so the log and the list both
    // resolve against the same current folder.
    return ExtractFileName(logFileName) == logFileName ? "Unanswered.txt" : JoinPath(dir, "Unanswered.txt");
}

TUnanswered::TUnanswered(std::string fileName) : File(std::move(fileName)) {}

void TUnanswered::Record(const std::string& phraseWin, const std::string& when) {
    std::string phrase = Cp1251ToUtf8(phraseWin);
    // A break or tab inside the phrase would split one record into two lines or move the tab that
    // EntryOf splits on.
    for (char& c : phrase)
        if (c == '\r' || c == '\n' || c == '\t' || c == '\0') c = ' ';
    AppendShared(File, when + "\t" + phrase + "\n");
}

TUnanswered::TEntry TUnanswered::EntryOf(const TRecord& record) {
    TEntry e;
    const std::string line = record.Block.Lines.empty() ? std::string() : record.Block.Lines.front();
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
        e.Phrase = line;
    } else {
        e.When = line.substr(0, tab);
        e.Phrase = line.substr(tab + 1);
    }
    return e;
}

bool TUnanswered::Remove(const TRecord& record) { return CutParts(File, {record.Cut}) == TCutResult::Cut; }
