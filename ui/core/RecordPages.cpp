#include "ui/core/RecordPages.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"

namespace {

// How much of a file a scan or a search holds at once.
constexpr std::size_t kPiece = 1 << 20;
// The most of a file's end read for its newest records before a scan: a
// record longer than this (or a NUL byte near the end) waits for the scan.
constexpr std::size_t kTailMax = 16 << 20;

// Calls onLine(at, line, length, end) for each whole line of text (offsets
// in the file: text begins at base; end is where the line's break ends),
// with the line breaks of UMemoryBlocks.h. Unless final, a line without
// its break, or with a CR last that an LF may follow, is left for the next
// piece. Returns how many bytes the lines took.
template <class F>
std::size_t WholeLines(const char* text, std::size_t size, std::uint64_t base, bool final, F&& onLine) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        std::size_t end = i + 1;
        if (c == '\r') {
            if (end == size && !final) break;
            if (end < size && text[end] == '\n') ++end;
        }
        onLine(base + start, text + start, i - start, base + end);
        start = end;
        i = end - 1;
    }
    if (final && start < size) {
        onLine(base + start, text + start, size - start, base + size);
        start = size;
    }
    return start;
}

// Where records begin, for lines fed in file order.
struct TSplit {
    TRecordKind Kind;
    bool FileStart;         // nothing was before: the next block is the file's first
    std::uint64_t PrevEnd;  // where the last record's last line ends (with its break)
    bool Open = false;      // the newest block still takes lines

    // One line: onStart(cutBegin, lineBegin) when it begins a record, then
    // onLine(line, length, end) when it belongs to one.
    template <class S, class L>
    void Feed(std::uint64_t at, const char* line, std::size_t length, std::uint64_t end, S&& onStart, L&& onLine) {
        if (Kind == TRecordKind::Line) {
            if (length == 0) return;
            onStart(at, at);
        } else if (IsSeparatorLine({line, length})) {
            Open = false;
            return;
        } else if (!Open) {
            onStart(FileStart ? at : PrevEnd, at);
            FileStart = false;
            Open = true;
        }
        onLine(line, length, end);
        PrevEnd = end;
    }
};

// The text ends at its first NUL byte, as the engine reads it: the length
// of text up to it.
std::size_t UpToNul(const char* text, std::size_t size) {
    const void* nul = std::memchr(text, '\0', size);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
}

// The records of text, a run of whole records of the file beginning at base
// (after separator lines for a block that is not the file's first), numbered
// from first. split tells where it stands.
std::vector<TRecord> Decode(const std::string& text, std::uint64_t base, TSplit split, std::uint64_t first) {
    const bool fileStart = split.FileStart && split.Kind == TRecordKind::MemoryBlock;
    std::vector<TRecord> records;
    WholeLines(text.data(), UpToNul(text.data(), text.size()), base, true,
               [&](std::uint64_t at, const char* line, std::size_t length, std::uint64_t end) {
                   split.Feed(
                       at, line, length, end,
                       [&](std::uint64_t cutBegin, std::uint64_t begin) {
                           TRecord& r = records.emplace_back();
                           r.Number = first + records.size() - 1;
                           r.Block.GapBegin = static_cast<std::size_t>(cutBegin);
                           r.Block.Begin = static_cast<std::size_t>(begin);
                       },
                       [&](const char* l, std::size_t n, std::uint64_t e) {
                           records.back().Block.Lines.emplace_back(l, n);
                           records.back().Block.End = static_cast<std::size_t>(e);
                       });
               });
    for (std::size_t k = 0; k < records.size(); ++k) {
        TMemoryBlock& b = records[k].Block;
        std::uint64_t cutEnd = b.End;
        // The file's first block takes the separators below it, so that the
        // file does not begin with blank lines when it goes.
        if (k == 0 && fileStart) cutEnd = k + 1 < records.size() ? records[k + 1].Block.Begin : base + text.size();
        records[k].Cut.Offset = b.GapBegin;
        records[k].Cut.Bytes = text.substr(static_cast<std::size_t>(b.GapBegin - base),
                                           static_cast<std::size_t>(cutEnd - b.GapBegin));
    }
    return records;
}

// Opens path for one of the readers here; nullptr for a missing file.
std::unique_ptr<TReadFile> OpenRecords(const std::string& path) {
    std::unique_ptr<TReadFile> file;
    try {
        file = std::make_unique<TReadFile>(path, TReadFile::TWait::NoWait);
    } catch (const EFOpenError& e) {
        if (e.Errno != ENOENT) throw;
        return nullptr;
    }
    if (!file->Regular()) throw EFOpenError(path, "not a regular file");
    return file;
}

// Bytes [from, to) of the file: fewer when it is shorter now.
std::string ReadRange(const TReadFile& file, std::uint64_t from, std::uint64_t to) {
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    bytes.resize(file.ReadAt(bytes.data(), bytes.size(), from));
    return bytes;
}

std::uint64_t PageEnd(const TRecordIndex& index, std::size_t page) {
    return page + 1 < index.Pages() ? index.PageBegin[page + 1] : index.End;
}

}  // namespace

TRecordIndex ScanRecords(const std::string& path, TRecordKind kind, std::uint64_t upTo, const TGoOn& goOn) {
    TRecordIndex index;
    index.Kind = kind;
    const std::unique_ptr<TReadFile> file = OpenRecords(path);
    if (!file) return index;
    TSplit split{kind, true, 0};
    std::string piece;       // the lines not yet split, then what was read
    std::uint64_t base = 0;  // where piece begins in the file
    for (bool final = false; !final;) {
        const std::size_t kept = piece.size();
        const std::uint64_t left = upTo - (base + kept);
        piece.resize(kept + static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, left)));
        const std::size_t got = file->ReadAt(piece.data() + kept, piece.size() - kept, base + kept);
        final = got < piece.size() - kept || got == left;
        // A NUL byte ends the text.
        const std::size_t nul = UpToNul(piece.data() + kept, got);
        final = final || nul < got;
        piece.resize(kept + nul);
        const std::size_t used = WholeLines(piece.data(), piece.size(), base, final,
                                            [&](std::uint64_t at, const char* line, std::size_t length,
                                                std::uint64_t end) {
                                                split.Feed(
                                                    at, line, length, end,
                                                    [&](std::uint64_t cutBegin, std::uint64_t) {
                                                        if (index.Count % kPageRecords == 0)
                                                            index.PageBegin.push_back(cutBegin);
                                                        ++index.Count;
                                                    },
                                                    [](const char*, std::size_t, std::uint64_t) {});
                                            });
        piece.erase(0, used);
        base += used;
        if (goOn && !goOn(base)) {
            final = true;
            piece.clear();  // the lines not split are not counted
        }
    }
    index.End = base + piece.size();
    return index;
}

std::vector<TRecord> ReadPage(const std::string& path, const TRecordIndex& index, std::size_t page) {
    const std::unique_ptr<TReadFile> file = OpenRecords(path);
    if (!file || page >= index.Pages()) return {};
    const std::uint64_t from = index.PageBegin[page];
    TSplit split{index.Kind, page == 0, from};
    std::vector<TRecord> records =
        Decode(ReadRange(*file, from, PageEnd(index, page)), from, split, page * kPageRecords);
    if (records.size() > kPageRecords) records.resize(kPageRecords);  // the file changed since the scan
    return records;
}

TRecordTail ReadTailRecords(const std::string& path, TRecordKind kind, std::size_t bytes) {
    TRecordTail tail;
    if (!OpenRecords(path)) return tail;
    for (;; bytes = std::min(bytes * 4, kTailMax)) {
        const TFileTail part = ReadFileTail(path, bytes);
        TSplit split{kind, part.Skipped == 0, part.Skipped};
        std::vector<TRecord> records = Decode(part.Bytes, part.Skipped, split, 0);
        // The first record of a part that begins inside the file may be cut.
        if (part.Skipped > 0 && !records.empty()) records.erase(records.begin());
        tail.Whole = part.Skipped == 0;
        tail.End = part.Skipped + UpToNul(part.Bytes.data(), part.Bytes.size());
        if (!records.empty() || tail.Whole || bytes == kTailMax) {
            tail.Newest.assign(std::make_move_iterator(records.rbegin()), std::make_move_iterator(records.rend()));
            for (TRecord& r : tail.Newest) r.Number = 0;
            return tail;
        }
    }
}

void SearchPages(const std::string& path, const TRecordIndex& index, const std::function<bool(const TRecord&)>& matches,
                 const std::function<void(std::size_t page, std::uint64_t mask)>& found, const TGoOn& goOn) {
    const std::unique_ptr<TReadFile> file = OpenRecords(path);
    if (!file) return;
    std::uint64_t done = 0;
    // Pages [first, last) at a time, about a piece of the file, newest first.
    for (std::size_t last = index.Pages(); last > 0;) {
        std::size_t first = last - 1;
        while (first > 0 && PageEnd(index, last - 1) - index.PageBegin[first - 1] <= kPiece) --first;
        const std::uint64_t from = index.PageBegin[first];
        const std::uint64_t to = PageEnd(index, last - 1);
        TSplit split{index.Kind, first == 0, from};
        const std::vector<TRecord> records = Decode(ReadRange(*file, from, to), from, split, first * kPageRecords);
        std::vector<std::uint64_t> masks(last - first, 0);
        for (const TRecord& r : records) {
            const std::uint64_t page = r.Number / kPageRecords;
            if (page < last && matches(r)) masks[page - first] |= std::uint64_t{1} << (r.Number % kPageRecords);
        }
        for (std::size_t p = last; p-- > first;)
            if (masks[p - first] != 0) found(p, masks[p - first]);
        done += to - from;
        if (goOn && !goOn(done)) return;
        last = first;
    }
}

TRecordRows TRecordRows::All(const TRecordIndex& index) {
    TRecordRows rows;
    for (std::size_t p = index.Pages(); p-- > 0;) {
        const std::uint64_t inPage = std::min<std::uint64_t>(kPageRecords, index.Count - p * kPageRecords);
        rows.Add(p, inPage == kPageRecords ? ~std::uint64_t{0} : (std::uint64_t{1} << inPage) - 1);
    }
    return rows;
}

void TRecordRows::Add(std::size_t page, std::uint64_t mask) {
    if (mask == 0) return;
    PageOf.push_back(page);
    Mask.push_back(mask);
    RowsBefore.push_back(Total);
    Total += static_cast<std::uint64_t>(std::popcount(mask));
}

TRecordRows::TPlace TRecordRows::At(std::uint64_t row) const {
    const auto after = std::upper_bound(RowsBefore.begin(), RowsBefore.end(), row);
    const std::size_t j = static_cast<std::size_t>(after - RowsBefore.begin()) - 1;
    // Newest first within the page too: the k-th record marked, from the top.
    std::uint64_t k = row - RowsBefore[j];
    std::uint64_t mask = Mask[j];
    for (std::size_t slot = kPageRecords; slot-- > 0;)
        if (((mask >> slot) & 1) != 0 && k-- == 0) return {PageOf[j], slot};
    return {PageOf[j], 0};
}

std::vector<TRecord> ReadRows(const std::string& path, const TRecordIndex& index, const TRecordRows& rows,
                              const std::vector<std::uint64_t>& which) {
    std::vector<TRecord> out;
    std::size_t cached = SIZE_MAX;
    std::vector<TRecord> page;
    for (const std::uint64_t row : which) {
        if (row >= rows.Count()) continue;
        const TRecordRows::TPlace place = rows.At(row);
        if (place.Page != cached) {
            page = ReadPage(path, index, place.Page);
            cached = place.Page;
        }
        if (place.Slot < page.size()) out.push_back(page[place.Slot]);
    }
    return out;
}
