#pragma once
// What the program learned in the user memory, and the tools that steer it:
// teaching an answer directly, taking back this run's lessons in order, and
// listing, searching and forgetting blocks. Shared by the window and the
// console; no widgets. Every rewrite keeps the other bytes of the file and
// never loses a block that another running copy appends meanwhile.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/memory/UMemoryBlocks.h"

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
    std::size_t LessonsThisRun() const { return Journal.size(); }
    // The newest lesson of this run as its block's bytes (CP866), or "".
    std::string NewestLesson() const { return Journal.empty() ? std::string() : Journal.back(); }

    // The newest blocks of the file as listed at one moment: the end of the
    // file, read from where it holds enough of them.
    struct TListing {
        std::uint64_t Offset = 0;          // where Bytes begin in the file
        std::string Bytes;                 // the file's content from Offset when listed
        std::vector<TMemoryBlock> Blocks;  // the blocks of Bytes, file order (offsets into Bytes)
        std::vector<std::size_t> Shown;    // indices of the matching ones, newest first
        bool Older = false;  // blocks before Bytes, or matches past the limit, are not listed
    };
    // How many matching blocks a listing holds at most, and how much of the
    // file's end a search reads at most: a listing costs the same for a
    // memory of any size (some tens of megabytes at most), newest first.
    static constexpr std::size_t kListed = 1000;
    static constexpr std::size_t kSearchedBytes = 4 * 1024 * 1024;
    // Lists the newest blocks (at most limit) whose lines contain needle
    // (Windows-1251; case and either letter form of р/Н do not matter;
    // empty: all), newest first, reading the file from its end: at first a
    // little, four times more while too few match, up to kSearchedBytes. A
    // block the read cuts at its start is not listed.
    TListing List(const std::string& needleWin, std::size_t limit = kListed) const;

    enum class TForget { Forgotten, FileChanged };
    // Removes the given blocks (indices into listing.Blocks) with the
    // separator lines above them, keeping every other byte. Under the
    // file's lock the file is read again: when the part that was listed is
    // no longer the same bytes at the same place, writes nothing and says
    // FileChanged (list again); what was appended after it is kept. A lesson of this run with a forgotten block leaves the
    // undo list. Throws EFReplaceError for a file that cannot be rewritten.
    TForget Forget(const TListing& listing, const std::vector<std::size_t>& blocks);

private:
    std::string UserMemoryFile;
    std::vector<std::string> Journal;  // this run's lessons, oldest first
};
