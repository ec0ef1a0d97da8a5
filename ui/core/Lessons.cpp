#include "ui/core/Lessons.h"

#include <algorithm>
#include <stdexcept>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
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
    // Looked for under the file's lock: read while another copy cuts the
    // file's end, the cut bytes may read as zeros.
    AppendShared(UserMemoryFile, block, [this] {
        if (const auto nul = FirstNulByte(UserMemoryFile)) throw ELessonHidden(UserMemoryFile, *nul);
    });
    Appended(block);
}

void TLessons::Appended(const std::string& blockBytes) {
    if (!blockBytes.empty()) Lessons.push_back(blockBytes);
}

TLessons::TUndo TLessons::UndoLast() {
    if (Lessons.empty()) return TUndo::NothingToUndo;
    // The lesson ends the file: cut off in place, the rest never read.
    if (!CutTail(UserMemoryFile, Lessons.back())) return TUndo::FileChanged;
    Lessons.pop_back();
    return TUndo::Undone;
}

TRecordIndex TLessons::ScanBlocks(std::uint64_t upTo, const TGoOn& goOn) const {
    return ScanRecords(UserMemoryFile, TRecordKind::MemoryBlock, upTo, goOn);
}

std::function<bool(const TRecord&)> TLessons::Matcher(const std::string& needleWin) {
    return [needle = WinToDos(needleWin)](const TRecord& r) { return BlockMatches(r.Block, needle); };
}

TLessons::TForget TLessons::Forget(const std::vector<TRecord>& blocks) {
    const TForgotten forgotten = ForgetInFile(UserMemoryFile, Lessons, blocks);
    LessonsGone(forgotten);
    return forgotten.Result;
}

TLessons::TForgotten TLessons::ForgetInFile(const std::string& userMemoryFile, const std::vector<std::string>& journal,
                                            const std::vector<TRecord>& blocks) {
    TForgotten forgotten;
    // This run's newest lessons that still end the file, newest first, each
    // a span of its bytes: a lesson with a forgotten block in its span is
    // gone and can no longer be taken back, so it leaves the journal (the
    // next undo takes back the lesson before it, or says there is nothing
    // to undo, instead of finding the file changed).
    if (!journal.empty() && FileExists(userMemoryFile)) {
        TReadFile file(userMemoryFile, TReadFile::TWait::NoWait);
        std::uint64_t end = file.SizeHint();
        for (std::size_t j = journal.size(); j-- > 0;) {
            const std::string& lesson = journal[j];
            if (end < lesson.size()) break;
            std::string there(lesson.size(), '\0');
            if (file.ReadAt(there.data(), there.size(), end - lesson.size()) != there.size() || there != lesson) break;
            const std::uint64_t begin = end - lesson.size();
            for (const TRecord& b : blocks)
                if (b.Block.Begin >= begin && b.Block.End <= end) {
                    forgotten.Gone.push_back(j);
                    break;
                }
            end = begin;
        }
    }
    std::vector<TFileCut> cuts;
    for (const TRecord& b : blocks) cuts.push_back(b.Cut);
    forgotten.Result = CutParts(userMemoryFile, cuts) == TCutResult::Cut ? TForget::Forgotten : TForget::FileChanged;
    if (forgotten.Result != TForget::Forgotten) forgotten.Gone.clear();
    return forgotten;
}

void TLessons::LessonsGone(const TForgotten& forgotten) {
    // Newest first: erasing one leaves the indices of the older ones.
    for (std::size_t j : forgotten.Gone)
        if (j < Lessons.size()) Lessons.erase(Lessons.begin() + static_cast<std::ptrdiff_t>(j));
}
