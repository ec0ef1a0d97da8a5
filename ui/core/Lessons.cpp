#include "ui/core/Lessons.h"

#include <algorithm>
#include <stdexcept>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/RewriteFile.h"
#include "ui/core/Texts.h"
#include "ui/core/TurnCycle.h"

namespace {

// A text typed in the window, as a line of the memory.
std::string MemoryLine(const std::string& win) { return WinToDos(PreparePhrase(win)); }

}  // namespace

ELessonHidden::ELessonHidden(const std::string& path, std::uint64_t offset)
    : std::runtime_error(Cp1251ToUtf8(Texts::LessonHidden(Utf8ToCp1251(FullPath(path)), offset))),
      Path(path),
      Offset(offset) {}

TLessons::TLessons(std::string userMemoryFile) : UserMemoryFile(std::move(userMemoryFile)) {}

void TLessons::TeachAnswer(const std::string& lineBeforeWin, const std::string& phraseWin,
                           const std::string& answerWin) {
    const std::string before = MemoryLine(lineBeforeWin);
    const std::string phrase = MemoryLine(phraseWin);
    const std::string answer = MemoryLine(answerWin);
    if (phrase.empty() || answer.empty()) throw std::invalid_argument("the phrase and the answer must not be empty");
    TStringList dialog;  // newest first, as the history holds it
    dialog.Add(answer);
    dialog.Add(phrase);
    if (!before.empty()) dialog.Add(before);
    const std::string block = TeachingBlock(dialog);
    if (const auto nul = FirstNulByte(UserMemoryFile)) throw ELessonHidden(UserMemoryFile, *nul);
    AppendShared(UserMemoryFile, block);
    Appended(block);
}

void TLessons::Appended(const std::string& blockBytes) {
    if (!blockBytes.empty()) Journal.push_back(blockBytes);
}

TLessons::TUndo TLessons::UndoLast() {
    if (Journal.empty()) return TUndo::NothingToUndo;
    // The lesson ends the file: cut off in place, the rest never read.
    if (!CutTail(UserMemoryFile, Journal.back())) return TUndo::FileChanged;
    Journal.pop_back();
    return TUndo::Undone;
}

TLessons::TListing TLessons::List(const std::string& needleWin, std::size_t limit) const {
    TListing l;
    if (!FileExists(UserMemoryFile) || limit == 0) return l;
    const std::string needle = WinToDos(needleWin);
    // A block is some 60 bytes: begin with an end that likely holds limit of them.
    for (std::size_t bytes = std::max<std::size_t>(limit * 128, 64 * 1024);; bytes *= 4) {
        bytes = std::min(bytes, kSearchedBytes);
        TFileTail tail = ReadFileTail(UserMemoryFile, bytes);
        l.Offset = tail.Skipped;
        l.Bytes = std::move(tail.Bytes);
        l.Blocks = SplitMemoryBlocks(l.Bytes);
        l.Shown.clear();
        // The first block of a part that starts inside the file may be cut.
        const std::size_t first = l.Offset > 0 ? 1 : 0;
        bool more = false;
        for (std::size_t k = l.Blocks.size(); k-- > first;) {
            if (!BlockMatches(l.Blocks[k], needle)) continue;
            if (l.Shown.size() == limit) {
                more = true;
                break;
            }
            l.Shown.push_back(k);
        }
        l.Older = more || l.Offset > 0;
        if (more || l.Offset == 0 || bytes == kSearchedBytes) return l;
    }
}

TLessons::TForget TLessons::Forget(const TListing& listing, const std::vector<std::size_t>& blocks) {
    bool same = false;
    RewriteFile(UserMemoryFile, [&](const std::string& old, std::string& out) {
        const std::uint64_t end = listing.Offset + listing.Bytes.size();
        same = old.size() >= end && old.compare(listing.Offset, listing.Bytes.size(), listing.Bytes) == 0;
        if (!same) return false;
        out = old.substr(0, listing.Offset) + WithoutBlocks(listing.Bytes, listing.Blocks, blocks) + old.substr(end);
        return true;
    });
    if (!same) return TForget::FileChanged;
    // This run's newest lessons that still ended the file, newest first,
    // each a span of its bytes: a lesson with a forgotten block in its span
    // is gone and can no longer be taken back, so it leaves the journal
    // (the next undo takes back the lesson before it, or says there is
    // nothing to undo, instead of finding the file changed).
    std::vector<std::size_t> gone;  // journal indices, newest first
    std::size_t end = listing.Bytes.size();
    for (std::size_t j = Journal.size(); j-- > 0;) {
        const std::string& lesson = Journal[j];
        if (end < lesson.size() || listing.Bytes.compare(end - lesson.size(), lesson.size(), lesson) != 0) break;
        const std::size_t begin = end - lesson.size();
        for (std::size_t k : blocks)
            if (k < listing.Blocks.size() && listing.Blocks[k].Begin >= begin && listing.Blocks[k].End <= end) {
                gone.push_back(j);
                break;
            }
        end = begin;
    }
    for (std::size_t j : gone) Journal.erase(Journal.begin() + static_cast<std::ptrdiff_t>(j));
    return TForget::Forgotten;
}
