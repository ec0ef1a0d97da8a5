#include "engine/memory/UMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/UParallel.h"
#include "platform/Errors.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"

namespace {
constexpr std::size_t ChunkSize = std::size_t{1} << 20;
// How much of each end of the kept text a grown file is compared on.
constexpr std::size_t EndBytes = std::size_t{64} << 10;

bool IsContent(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) > 0x20) return true;
    return false;
}

// Position of the first CR or LF in t[i, n), or n.
std::size_t FindBreak(const char* t, std::size_t i, std::size_t n) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
        i += 16;
    }
#else
    constexpr std::uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    constexpr std::uint64_t Cr = 0x0D * Ones, Lf = 0x0A * Ones;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, t + i, 8);
        const std::uint64_t a = w ^ Cr, b = w ^ Lf;
        // A byte of a or b is zero where w holds CR or LF.
        if (((a - Ones) & ~a & Highs) | ((b - Ones) & ~b & Highs)) break;
        i += 8;
    }
#endif
    while (i < n && t[i] != '\r' && t[i] != '\n') ++i;
    return i;
}
}  // namespace

TMemoryFile::TMemoryFile(std::string name, std::size_t parallelFrom, std::size_t parseWindow)
    : FileName(std::move(name)), ParallelFrom(parallelFrom), ParseWindow(std::max<std::size_t>(1, parseWindow)) {}

void TMemoryFile::Forget() {
    StampTells = false;
    Text.Clear();
    EndsAtNul = false;
    Ids.Clear();
    BlockEnds.Clear();
    OpenBlockStart = 0;
    ParsedUpTo = 0;
    SkipLineFeed = false;
    UnfinishedId = UnfinishedBlock = false;
    Parsed = false;
}

TMemoryFile::TState TMemoryFile::Refresh() {
    try {
        return Update();
    } catch (...) {
        // A failure halfway leaves nothing to trust: the next call reads anew.
        Forget();
        throw;
    }
}

TMemoryFile::TState TMemoryFile::Update() {
    if (!FileExists(FileName)) {
        Forget();
        Text.ClearAndTrim(0);
        Ids.ClearAndTrim(0);
        BlockEnds.ClearAndTrim(0);
        for (TLineTable& t : Tables) t.Clear(0);
        return TState::Absent;
    }
    TReadFile file(FileName);
    if (file.Folder()) throw EFOpenError(FileName, EISDIR);
    const auto sizeHint = static_cast<std::size_t>(file.SizeHint());

    // Stamped before reading: a change made while reading gives a newer
    // stamp than the one kept, so the next call looks again.
    const TFileStamp stamp = StampOf(file.InfoWhenOpened());
    const bool tells = !StampIsRacy(file.InfoWhenOpened());
    const bool sameAsKept = Parsed && StampTells && stamp == Stamp;
    Stamp = stamp;
    StampTells = tells;
    if (sameAsKept) return TState::Unchanged;

    const std::size_t kept = Text.Size();
    if (Parsed) {
        const std::size_t want = kept + (EndsAtNul ? 1 : 0);
        if (file.SizeHint() > want ? SameEnds(file) : StartsWithKept(file)) {
            if (EndsAtNul) return TState::Unchanged;
            Text.Reserve(std::max(sizeHint, kept) + 1);
            ReadRest(file);
            if (Text.Size() == kept && !EndsAtNul) return TState::Unchanged;
            DropUnfinished();
            ParseNewText();
            AddUnfinished();
            SealTables();
            return TState::Appended;
        }
        // Anything but an append: read it all again (simpler than resuming
        // at the first difference, and rare).
        file.Seek(0);
    }
    Forget();
    Stamp = stamp;
    StampTells = tells;
    Text.ClearAndTrim(sizeHint);
    Ids.ClearAndTrim(sizeHint / 16);
    BlockEnds.ClearAndTrim(sizeHint / 64);
    for (TLineTable& t : Tables) t.Clear(sizeHint / 64 / Partitions);
    Text.Reserve(sizeHint + 1);
    ReadRest(file);
    ParseNewText();
    AddUnfinished();
    SealTables();
    Parsed = true;
    return TState::Replaced;
}

void TMemoryFile::SealTables() {
    // The lookup tables are needed only while a file is split: what is
    // appended later dedupes among itself (a reply's teaching block is a
    // few lines; the tables of a large file would cost a fifth of its size).
    for (TLineTable& t : Tables) t.Seal();
}

namespace {
// Whether bytes [begin, end) of the file equal text[begin, end), where end
// may be textSize + 1 for the NUL that ended the text; read by offset
// through `chunk`, so that parts of the file can be compared side by side.
bool SameStretch(const TReadFile& file, const char* text, std::size_t textSize, std::size_t begin, std::size_t end,
                 TPageArray<char>& chunk) {
    chunk.ResizeUninitialized(ChunkSize);  // a scratch buffer: all of it in use
    for (std::size_t off = begin; off < end;) {
        const std::size_t n = std::min(ChunkSize, end - off);
        const std::size_t got = file.ReadAt(chunk.Data(), n, off);
        const std::size_t inText = off < textSize ? std::min(got, textSize - off) : 0;
        if (std::memcmp(chunk.Data(), text + off, inText) != 0) return false;
        if (textSize >= off && textSize < off + got && chunk[textSize - off] != '\0') return false;
        if (got < n) return false;  // the file is shorter now
        off += got;
    }
    return true;
}
}  // namespace

bool TMemoryFile::SameEnds(TReadFile& file) {
    const std::size_t textSize = Text.Size();
    const std::size_t want = textSize + (EndsAtNul ? 1 : 0);
    const std::size_t edge = std::min(want, EndBytes);
    if (!SameStretch(file, Text.Data(), textSize, 0, edge, Chunk) ||
        !SameStretch(file, Text.Data(), textSize, want - edge, want, Chunk))
        return false;
    file.Seek(want);
    return true;
}

bool TMemoryFile::StartsWithKept(TReadFile& file) {
    const std::size_t textSize = Text.Size();
    const std::size_t want = textSize + (EndsAtNul ? 1 : 0);
    // A large copy is compared on all cores, a part each.
    const std::size_t parts = want >= ParallelFrom ? WorkerCount() : 1;
    std::vector<TPageArray<char>> chunks(parts - 1);
    std::vector<char> same(parts, 0);
    ParallelRanges(want, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        same[part] = SameStretch(file, Text.Data(), textSize, begin, end, part == 0 ? Chunk : chunks[part - 1]);
    });
    if (std::find(same.begin(), same.end(), 0) != same.end()) return false;
    // Read on from right after the kept bytes.
    file.Seek(want);
    return true;
}

void TMemoryFile::ReadRest(TReadFile& file) {
    for (;;) {
        const std::size_t size = Text.Size();
        Text.Reserve(size + ChunkSize);
        const std::size_t room = std::max(ChunkSize, Text.Capacity() - size);
        Text.ResizeUninitialized(size + room);
        const std::size_t got = file.Read(Text.Data() + size, room);
        const void* nul = std::memchr(Text.Data() + size, '\0', got);
        if (nul) {
            Text.ResizeUninitialized(static_cast<std::size_t>(static_cast<const char*>(nul) - Text.Data()));
            EndsAtNul = true;
            return;
        }
        Text.ResizeUninitialized(size + got);
        if (got < room) return;
    }
}

namespace {
// A content line as the scan finds it.
struct TScanned {
    std::uint64_t Offset;
    std::uint32_t Length;  // LongLine: 2^32 - 1 bytes or more (found again when needed)
    std::uint32_t Hash;
};
constexpr std::uint32_t LongLine = ~std::uint32_t{0};

// The lines of t[begin, end) that end in a break (end: the end of the text
// or the start of a line; skipLineFeed: t[begin] may be the LF of a CR
// just before it).
struct TScan {
    TPageArray<TScanned> Lines;
    TPageArray<std::uint32_t> Separators;  // per separator line: content lines before it in this stretch
    std::size_t End = 0;                   // where the first line not parsed begins
    bool SkipLineFeed = false;             // the stretch ended with a CR at the end of the text
};

// (out is cleared first; its memory is reused.)
void ScanLines(const char* t, std::size_t begin, std::size_t end, bool skipLineFeed, const THashKey& key, TScan& out) {
    out.Lines.Clear();
    out.Separators.Clear();
    out.SkipLineFeed = false;
    std::size_t i = begin;
    if (skipLineFeed && i < end) {
        if (t[i] == '\n') ++i;
        skipLineFeed = false;
    }
    out.Lines.Reserve((end - i) / 32 + 16);
    out.End = i;
    for (;;) {
        const std::size_t brk = FindBreak(t, i, end);
        if (brk == end) break;
        const std::size_t length = brk - i;
        if (IsContent(t + i, length)) {
            out.Lines.PushBack(TScanned{i, length < LongLine ? static_cast<std::uint32_t>(length) : LongLine,
                                        HashBytes(t + i, length, key)});
        } else {
            out.Separators.PushBack(static_cast<std::uint32_t>(out.Lines.Size()));
        }
        i = brk + 1;
        if (t[brk] == '\r') {
            if (i < end) {
                if (t[i] == '\n') ++i;
            } else {
                skipLineFeed = true;  // an LF appended later still belongs to this CR
            }
        }
        out.End = i;
    }
    out.SkipLineFeed = skipLineFeed;
}

// Where to cut t[0, n) near `at`: right after a break, or n when none follows.
std::size_t LineStartAfter(const char* t, std::size_t at, std::size_t n) {
    std::size_t brk = FindBreak(t, at, n);
    if (brk == n) return n;
    if (t[brk] == '\r') {
        if (brk + 1 == n) return n;
        if (t[brk + 1] == '\n') ++brk;
    }
    return brk + 1;
}

// Recently seen lines of one partition, by hash: most repeated lines of a
// memory repeat within a few blocks (teaching stores the dialog as it moves
// on), and a match against the recent copy reads memory that is still in
// the cache, where the table and the line's first occurrence are not.
class TRecentLines {
public:
    TRecentLines() : Entries(Size) {}
    // The id of the line if it is a recent one, else NoId.
    std::uint32_t Find(const char* t, std::size_t offset, std::size_t length, std::uint32_t hash) const {
        const TEntry& e = Entries[hash & (Size - 1)];
        if (e.Hash == hash && e.Id != NoId && e.Length == length &&
            std::memcmp(t + e.Offset, t + offset, length) == 0)
            return e.Id;
        return NoId;
    }
    void Remember(std::size_t offset, std::size_t length, std::uint32_t hash, std::uint32_t id) {
        Entries[hash & (Size - 1)] = TEntry{offset, length, hash, id};
    }
    static constexpr std::uint32_t NoId = ~std::uint32_t{0};

private:
    static constexpr std::size_t Size = 4096;
    struct TEntry {
        std::size_t Offset, Length;
        std::uint32_t Hash, Id = NoId;
    };
    std::vector<TEntry> Entries;
};
}  // namespace

std::size_t TMemoryFile::DistinctCount() const {
    std::size_t most = 0;
    for (const TLineTable& t : Tables) most = std::max(most, t.Count());
    return most * Partitions;
}

std::uint32_t TMemoryFile::InternLine(std::size_t offset, std::size_t length) {
    const char* t = Text.Data();
    const std::uint32_t hash = HashBytes(t + offset, length, LineKey);
    const std::size_t part = hash >> (32 - PartitionBits);
    return (Tables[part].Intern(t, offset, length, hash) << PartitionBits) | static_cast<std::uint32_t>(part);
}

void TMemoryFile::ParseNewText() {
    const char* t = Text.Data();
    const std::size_t n = Text.Size();
    // About one distinct line per 160 bytes of new text to begin with (the
    // tables grow when there are more).
    for (TLineTable& table : Tables) table.Reserve((n - ParsedUpTo) / 160 / Partitions);
    // In stretches of whole lines, so that what the scan finds of each line
    // is held for one stretch at a time, not for the whole text (16 bytes a
    // line: half as much again as a file of short lines).
    std::vector<TScan> scans;
    while (ParsedUpTo < n) {
        const std::size_t from = ParsedUpTo;
        ParseStretch(from, n - from > ParseWindow ? LineStartAfter(t, from + ParseWindow, n) : n, &scans);
        if (ParsedUpTo == from) break;  // no break in the rest: only the unfinished last line is left
    }
}

void TMemoryFile::ParseStretch(std::size_t from, std::size_t n, void* reused) {
    auto& scans = *static_cast<std::vector<TScan>*>(reused);
    const char* t = Text.Data();
    // Large stretches of new text are scanned in parts on all cores; then
    // each core interns the lines of its partition (by hash) from all parts,
    // in file order.
    const std::size_t cores = n - from >= ParallelFrom ? std::min(WorkerCount(), Partitions) : 1;
    std::vector<std::size_t> cuts{from};
    for (std::size_t p = 1; p < cores; ++p) {
        const std::size_t cut = LineStartAfter(t, from + (n - from) * p / cores, n);
        if (cut >= n || cut <= cuts.back()) break;
        cuts.push_back(cut);
    }
    cuts.push_back(n);
    const std::size_t parts = cuts.size() - 1;
    if (scans.size() < parts) scans.resize(parts);
    ParallelRanges(parts, parts, [&](std::size_t p, std::size_t, std::size_t) {
        ScanLines(t, cuts[p], cuts[p + 1], p == 0 && SkipLineFeed, LineKey, scans[p]);
    });

    const std::size_t idsBefore = Ids.Size();
    std::vector<std::size_t> firstIndex(parts + 1, idsBefore);
    for (std::size_t p = 0; p < parts; ++p) firstIndex[p + 1] = firstIndex[p] + scans[p].Lines.Size();
    Ids.ResizeUninitialized(firstIndex[parts]);
    for (std::size_t p = 0; p < parts; ++p) CloseBlocks(scans[p].Separators, firstIndex[p]);
    ParsedUpTo = scans[parts - 1].End;
    SkipLineFeed = scans[parts - 1].SkipLineFeed;

    ParallelRanges(Partitions, Partitions > 1 && parts > 1 ? Partitions : 1,
                   [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t part = begin; part < end; ++part) InternPartition(part, scans.data(), parts, firstIndex.data());
    });
}

void TMemoryFile::InternPartition(std::size_t part, const void* scanned, std::size_t parts, const std::size_t* firstIndex) {
    const auto* scans = static_cast<const TScan*>(scanned);
    const char* t = Text.Data();
    TLineTable& table = Tables[part];
    TRecentLines recent;
    // The misses of a batch go to the table together, so that the memory
    // each will touch can be fetched ahead.
    constexpr std::size_t Batch = 64;
    TLineTable::TLine misses[Batch];
    std::size_t missAt[Batch];
    std::size_t count = 0;
    const auto flush = [&] {
        table.InternAll(t, misses, count);
        for (std::size_t k = 0; k < count; ++k) {
            Ids[missAt[k]] = (misses[k].Id << PartitionBits) | static_cast<std::uint32_t>(part);
            recent.Remember(misses[k].Offset, misses[k].Length, misses[k].Hash, misses[k].Id);
        }
        count = 0;
    };
    for (std::size_t p = 0; p < parts; ++p) {
        const TPageArray<TScanned>& lines = scans[p].Lines;
        for (std::size_t k = 0; k < lines.Size(); ++k) {
            // The scan read these bytes long ago: fetch a few lines ahead.
            if (k + 16 < lines.Size()) __builtin_prefetch(t + lines[k + 16].Offset);
            const TScanned& line = lines[k];
            if ((line.Hash >> (32 - PartitionBits)) != part) continue;
            const std::size_t length = line.Length != LongLine ? line.Length : FindBreak(t, line.Offset, Text.Size()) - line.Offset;
            const std::uint32_t id = recent.Find(t, line.Offset, length, line.Hash);
            if (id != TRecentLines::NoId) {
                Ids[firstIndex[p] + k] = (id << PartitionBits) | static_cast<std::uint32_t>(part);
                recent.Remember(line.Offset, length, line.Hash, id);
                continue;
            }
            misses[count] = TLineTable::TLine{line.Offset, length, line.Hash, 0};
            missAt[count++] = firstIndex[p] + k;
            if (count == Batch) flush();
        }
    }
    flush();
}

void TMemoryFile::CloseBlocks(const TPageArray<std::uint32_t>& separators, std::size_t idsBefore) {
    for (std::size_t k = 0; k < separators.Size(); ++k) {
        const std::size_t at = idsBefore + separators[k];
        if (at > OpenBlockStart) BlockEnds.PushBack(static_cast<std::uint32_t>(at));
        OpenBlockStart = at;
    }
}

void TMemoryFile::AddUnfinished() {
    // The last line, when no break ends it, and the block still open are
    // read as the end of the file reads them, and taken back at the next
    // append.
    const char* t = Text.Data();
    const std::size_t n = Text.Size();
    if (ParsedUpTo < n && IsContent(t + ParsedUpTo, n - ParsedUpTo)) {
        Ids.PushBack(InternLine(ParsedUpTo, n - ParsedUpTo));
        UnfinishedId = true;
    }
    if (Ids.Size() > OpenBlockStart) {
        BlockEnds.PushBack(static_cast<std::uint32_t>(Ids.Size()));
        UnfinishedBlock = true;
    }
}

void TMemoryFile::DropUnfinished() {
    if (UnfinishedBlock) BlockEnds.ResizeUninitialized(BlockEnds.Size() - 1);
    if (UnfinishedId) Ids.ResizeUninitialized(Ids.Size() - 1);
    UnfinishedBlock = UnfinishedId = false;
}
