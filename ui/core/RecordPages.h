#pragma once
// The records of a file that may be far larger than the memory (the blocks
// of the user memory, the lines of the unanswered list), listed newest
// first and read a page at a time. One pass over the file (ScanRecords)
// notes where every kPageRecords-th record begins; a page is then read and
// split on its own (ReadPage), a search goes over the pages newest first
// (SearchPages), and the rows of a list lead to their records through
// TRecordRows. What stays in memory is some twenty bytes a page (a page of
// blocks is some 4 KB of the file), so a list of any file stays small.
//
// Plain functions without threads: a front end calls them where it likes
// (the window on a thread of its own) and stops a long one through the
// callback it passes. A file changed by another running copy after it was
// scanned reads as it now is; what is taken out of it is checked again at
// its place (TRecord::Cut, CutParts), so a stale list never removes the
// wrong bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/memory/UMemoryBlocks.h"
#include "platform/RewriteFile.h"

enum class TRecordKind {
    MemoryBlock,  // a block of a memory file, as UMemoryBlocks.h splits it
    Line          // a line that is not empty (any line break ends one)
};

// One record as read from the file. Block's offsets are the file's (not a
// part's); FirstLine is not known and stays 0. A Line record has one line.
struct TRecord {
    std::uint64_t Number = 0;  // its place among the records, 0 the oldest
    TMemoryBlock Block;
    // What taking it out removes, and where: a block with the separator
    // lines above it (the file's first block takes those below it instead,
    // as WithoutBlocks does), a line with its break.
    TFileCut Cut;
};

// How many records a page holds (the last page fewer).
inline constexpr std::size_t kPageRecords = 64;

struct TRecordIndex {
    TRecordKind Kind = TRecordKind::Line;
    std::vector<std::uint64_t> PageBegin;  // where page p's first record's cut begins
    std::uint64_t Count = 0;               // records in all
    // Where the records end: the size of the file as scanned, or its first
    // NUL byte (the text ends there, as the engine reads it).
    std::uint64_t End = 0;
    std::size_t Pages() const { return PageBegin.size(); }
};

// Told how many bytes are done; returns false to stop.
using TGoOn = std::function<bool(std::uint64_t bytesDone)>;

// Notes where the pages of the file at path begin, reading it once from the
// start in pieces (memory does not grow with the file), up to upTo bytes at
// most. A missing file has no records. Stopped by goOn: the index of what
// was read so far. Throws EFOpenError for a file that cannot be opened or is
// not a regular file (never waits on a named pipe), EFReadError when a read
// fails.
TRecordIndex ScanRecords(const std::string& path, TRecordKind kind, std::uint64_t upTo = UINT64_MAX,
                         const TGoOn& goOn = {});

// The records of page p of index (p < index.Pages()), file order, read from
// the file now. Throws as ScanRecords.
std::vector<TRecord> ReadPage(const std::string& path, const TRecordIndex& index, std::size_t page);

// The newest records in the last bytes of the file (at least the last
// record, however long), newest first, read without a scan: the first thing
// a list shows. Their Number is not known (0). End: where they end (the
// file's size, or a NUL byte in the part read); Whole: the part read is the
// whole file. Throws as ScanRecords.
struct TRecordTail {
    std::vector<TRecord> Newest;
    std::uint64_t End = 0;
    bool Whole = true;
};
TRecordTail ReadTailRecords(const std::string& path, TRecordKind kind, std::size_t bytes);

// Goes over the records of index newest first, a piece of the file at a
// time, and tells found about each page with records that match (newest
// page first): bit s of mask stands for the page's record s. goOn as for
// ScanRecords. Throws as ScanRecords.
void SearchPages(const std::string& path, const TRecordIndex& index, const std::function<bool(const TRecord&)>& matches,
                 const std::function<void(std::size_t page, std::uint64_t mask)>& found, const TGoOn& goOn = {});

// The rows of a list, newest first, and the record each stands for: every
// record of an index, or the pages a search found, added as they come.
class TRecordRows {
public:
    TRecordRows() = default;
    // Every record of index, newest first.
    static TRecordRows All(const TRecordIndex& index);
    // Adds the records of page that mask marks, after the rows there are
    // (pages come newest first, as SearchPages finds them).
    void Add(std::size_t page, std::uint64_t mask);
    std::uint64_t Count() const { return Total; }

    struct TPlace {
        std::size_t Page = 0;
        std::size_t Slot = 0;  // the record's place in its page
        std::uint64_t Number() const { return Page * kPageRecords + Slot; }
    };
    // The record of row (row < Count()).
    TPlace At(std::uint64_t row) const;

private:
    std::vector<std::size_t> PageOf;        // pages with rows, in row order
    std::vector<std::uint64_t> Mask;        // their rows' records
    std::vector<std::uint64_t> RowsBefore;  // rows before each
    std::uint64_t Total = 0;
};

// The records of the given rows, in the order given, read a page at a time.
// A row whose page no longer holds its record (the file changed since the
// scan) is left out. Throws as ScanRecords.
std::vector<TRecord> ReadRows(const std::string& path, const TRecordIndex& index, const TRecordRows& rows,
                              const std::vector<std::uint64_t>& which);
