#pragma once
// What the program learned in the user memory, and the tools that steer it:
// teaching an answer directly, taking back this run's lessons in order, and
// listing, searching and forgetting blocks. Shared by the window and the
// console; no widgets. Every rewrite keeps the other bytes of the file and
// never loses a block that another running copy appends meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/core/RecordPages.h"

// A lesson refused because the user memory holds a NUL byte: the engine
// reads the file only up to it, so a block appended behind it would never
// be used. what() says so and how to mend the file (UTF-8).
struct ELessonHidden : std::runtime_error {
    ELessonHidden(const std::string& path, std::uint64_t offset);
    std::string Path;
    std::uint64_t Offset;
};

class TLessons {
public:
    explicit TLessons(std::string userMemoryFile);
    const std::string& FileName() const { return UserMemoryFile; }

    // Appends one block in one write, as teaching appends a dialog: the line
    // before (when not empty after preparation), the phrase, the answer.
    // Texts are Windows-1251 as typed; each is prepared like a typed phrase
    // (line breaks joined, trimmed, cut to the phrase limit) and converted to
    // CP866 with the same stand-ins. Throws std::invalid_argument when the
    // phrase or the answer is empty after preparation; ELessonHidden when
    // the file holds a NUL byte; the platform's file errors when the file
    // cannot be written (nothing written in each case).
    void TeachAnswer(const std::string& lineBeforeWin, const std::string& phraseWin,
                     const std::string& answerWin);

    // Records a block that this run appended to the user memory by other
    // means (a teaching turn), so that it can be taken back.
    void Appended(const std::string& blockBytes);

    enum class TUndo { Undone, NothingToUndo, FileChanged };
    // Removes the newest lesson of this run if the file still ends with
    // exactly its bytes, by cutting them off in place (CutTail: the rest of
    // the file is neither read nor copied); otherwise removes nothing and
    // says FileChanged (the lesson stays on the list). Throws EFReplaceError
    // ("Unable to write to <full path>") for a file that cannot be written,
    // changing nothing.
    TUndo UndoLast();
    std::size_t LessonsThisRun() const { return Lessons.size(); }
    // The newest lesson of this run as its block's bytes (CP866), or "".
    std::string NewestLesson() const { return Lessons.empty() ? std::string() : Lessons.back(); }

    // Where the blocks of the user memory are (RecordPages.h): a list of
    // them, newest first, reads them a page at a time from this.
    TRecordIndex ScanBlocks(std::uint64_t upTo = UINT64_MAX, const TGoOn& goOn = {}) const;
    // Whether a block holds needle (Windows-1251) in one of its lines; case
    // and either letter form of р/Н do not matter, and every block holds an
    // empty needle.
    static std::function<bool(const TRecord&)> Matcher(const std::string& needleWin);

    enum class TForget { Forgotten, FileChanged };
    // Removes the given blocks, as listed, with the separator lines above
    // them, keeping every other byte: a streaming copy of the file, or a cut
    // in place when they end it (CutParts). When any of them is no longer
    // the same bytes at the same place (under the file's lock), writes
    // nothing and says FileChanged (list again); what another running copy
    // appended meanwhile is kept. A lesson of this run with a forgotten
    // block leaves the undo list. Throws EFReplaceError for a file that
    // cannot be rewritten.
    TForget Forget(const std::vector<TRecord>& blocks);

    // The same in two steps, for a front end that rewrites the file on a
    // thread of its own: ForgetInFile touches only the file (it may run on
    // any thread; journal is a copy of Journal()), LessonsGone then takes
    // its answer to the undo list (on the thread that owns this object).
    struct TForgotten {
        TForget Result = TForget::FileChanged;
        std::vector<std::size_t> Gone;  // indices into the journal given, newest first
    };
    static TForgotten ForgetInFile(const std::string& userMemoryFile, const std::vector<std::string>& journal,
                                   const std::vector<TRecord>& blocks);
    void LessonsGone(const TForgotten& forgotten);
    const std::vector<std::string>& Journal() const { return Lessons; }

private:
    std::string UserMemoryFile;
    std::vector<std::string> Lessons;  // this run's lessons, oldest first
};
