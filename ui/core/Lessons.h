#pragma once
// What the program learned in the user memory, and the tools that steer it:
// teaching an answer directly, taking back this run's lessons in order, and
// listing, searching and forgetting blocks. Shared by the window and the
// console; no widgets. Every rewrite keeps the other bytes of the file and
// never loses a block that another running copy appends meanwhile.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/memory/UMemoryBlocks.h"

class TLessons {
public:
    explicit TLessons(std::string userMemoryFile);
    const std::string& FileName() const { return UserMemoryFile; }

    // Appends one block in one write, as teaching appends a dialog: the line
    // before (when not empty after preparation), the phrase, the answer.
    // Texts are Windows-1251 as typed; each is prepared like a typed phrase
    // (line breaks joined, trimmed, cut to the phrase limit) and converted to
    // CP866 with the same stand-ins. Throws std::invalid_argument when the
    // phrase or the answer is empty after preparation; the platform's file
    // errors when the file cannot be written (nothing written then).
    void TeachAnswer(const std::string& lineBeforeWin, const std::string& phraseWin,
                     const std::string& answerWin);

    // Records a block that this run appended to the user memory by other
    // means (a teaching turn), so that it can be taken back.
    void Appended(const std::string& blockBytes);

    enum class TUndo { Undone, NothingToUndo, FileChanged };
    // Removes the newest lesson of this run if the file still ends with
    // exactly its bytes; otherwise removes nothing and says FileChanged (the
    // lesson stays on the list). Throws EFReplaceError ("Unable to write to
    // <full path>") for a file that cannot be rewritten, changing nothing.
    TUndo UndoLast();
    std::size_t LessonsThisRun() const { return Journal.size(); }
    // The newest lesson of this run as its block's bytes (CP866), or "".
    std::string NewestLesson() const { return Journal.empty() ? std::string() : Journal.back(); }

    // The file's blocks as listed at one moment.
    struct TListing {
        std::string Bytes;                 // the file's content when listed
        std::vector<TMemoryBlock> Blocks;  // all of its blocks, file order
        std::vector<std::size_t> Shown;    // indices of the matching ones, newest first
    };
    // Lists the blocks whose lines contain needle (Windows-1251; case and
    // either letter form of р/Н do not matter; empty: all), newest first.
    TListing List(const std::string& needleWin) const;

    enum class TForget { Forgotten, FileChanged };
    // Removes the given blocks (indices into listing.Blocks) with the
    // separator lines above them, keeping every other byte. When the file
    // is no longer what was listed, writes nothing and says FileChanged:
    // list again. A lesson of this run with a forgotten block leaves the
    // undo list. Throws EFReplaceError for a file that cannot be rewritten.
    TForget Forget(const TListing& listing, const std::vector<std::size_t>& blocks);

private:
    std::string UserMemoryFile;
    std::vector<std::string> Journal;  // this run's lessons, oldest first
};
