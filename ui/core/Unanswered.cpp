#include "ui/core/Unanswered.h"

#include <algorithm>

#include "engine/reply/UReplyReport.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/RewriteFile.h"
#include "platform/StringList.h"

bool IsWeakReply(const TReplyReport& report) { return !report.HasChoice || report.BestRating < WeakReplyRating; }

std::string UnansweredFileFor(const std::string& logFileName) {
    const std::string dir = ExtractFileDir(logFileName);
    return ExtractFileName(logFileName) == logFileName ? "Unanswered.txt" : JoinPath(dir, "Unanswered.txt");
}

TUnanswered::TUnanswered(std::string fileName) : File(std::move(fileName)) {}

void TUnanswered::Record(const std::string& phraseWin, const std::string& when) {
    std::string phrase = Cp1251ToUtf8(phraseWin);
    for (char& c : phrase)
        if (c == '\r' || c == '\n' || c == '\t' || c == '\0') c = ' ';
    AppendShared(File, when + "\t" + phrase + "\n");
}

namespace {
// The records of text, oldest first.
std::vector<TUnanswered::TEntry> Entries(const std::string& text) {
    std::vector<TUnanswered::TEntry> list;
    ForEachLine(text.data(), text.size(), [&](const char* begin, std::size_t length) {
        TUnanswered::TEntry e;
        e.Line.assign(begin, length);
        const auto tab = e.Line.find('\t');
        if (tab == std::string::npos) {
            e.Phrase = e.Line;
        } else {
            e.When = e.Line.substr(0, tab);
            e.Phrase = e.Line.substr(tab + 1);
        }
        if (!e.Line.empty()) list.push_back(std::move(e));
    });
    return list;
}
}  // namespace

std::vector<TUnanswered::TEntry> TUnanswered::List() const {
    if (!FileExists(File)) return {};
    const std::vector<TEntry> list = Entries(ReadWholeFile(File));
    return {list.rbegin(), list.rend()};
}

TUnanswered::TNewest TUnanswered::Newest(std::size_t limit) const {
    TNewest newest;
    if (!FileExists(File) || limit == 0) return newest;
    // A record is some 40 bytes: read an end of the file that likely holds
    // limit of them, and a four times larger one while it does not.
    for (std::size_t bytes = std::max<std::size_t>(limit * 64, 4096);; bytes *= 4) {
        const TFileTail tail = ReadFileTail(File, bytes);
        const std::vector<TEntry> list = Entries(tail.Bytes);
        if (list.size() >= limit || tail.Skipped == 0) {
            const std::size_t from = list.size() > limit ? list.size() - limit : 0;
            newest.Entries.assign(list.rbegin(), list.rend() - static_cast<std::ptrdiff_t>(from));
            newest.Older = from > 0 || tail.Skipped > 0;
            return newest;
        }
    }
}

bool TUnanswered::Remove(const TEntry& entry) {
    bool found = false;
    RewriteFile(File, [&](const std::string& old, std::string& out) {
        // The newest matching line: whole, from a line start to its break.
        for (std::size_t at = old.size(); at > 0;) {
            const std::size_t hit = old.rfind(entry.Line, at - 1);
            if (hit == std::string::npos) break;
            const std::size_t end = hit + entry.Line.size();
            const bool starts = hit == 0 || old[hit - 1] == '\n' || old[hit - 1] == '\r';
            const bool ends = end == old.size() || old[end] == '\n' || old[end] == '\r';
            if (starts && ends && !entry.Line.empty()) {
                std::size_t cut = end;
                if (cut < old.size() && old[cut] == '\r') ++cut;
                if (cut < old.size() && old[cut] == '\n') ++cut;
                out = old.substr(0, hit) + old.substr(cut);
                found = true;
                return true;
            }
            if (hit == 0) break;
            at = hit;
        }
        return false;
    });
    return found;
}
