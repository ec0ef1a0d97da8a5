#include "ui/core/Lessons.h"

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

TLessons::TListing TLessons::List(const std::string& needleWin) const {
    TListing l;
    if (FileExists(UserMemoryFile)) l.Bytes = ReadWholeFile(UserMemoryFile);
    l.Blocks = SplitMemoryBlocks(l.Bytes);
    const std::string needle = WinToDos(needleWin);
    for (std::size_t k = l.Blocks.size(); k-- > 0;)
        if (BlockMatches(l.Blocks[k], needle)) l.Shown.push_back(k);
    return l;
}

TLessons::TForget TLessons::Forget(const TListing& listing, const std::vector<std::size_t>& blocks) {
    bool same = false;
    RewriteFile(UserMemoryFile, [&](const std::string& old, std::string& out) {
        same = old == listing.Bytes;
        if (!same) return false;
        out = WithoutBlocks(old, listing.Blocks, blocks);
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
