#include "engine/UMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/UParallel.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {
constexpr std::size_t ChunkSize = std::size_t{1} << 20;

// Reads up to n bytes; fewer only at the end of the file.
std::size_t ReadFull(int fd, char* into, std::size_t n, const std::string& name) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, into + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw EFReadError(name);
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor() { ::close(Fd); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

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

TMemoryFile::TMemoryFile(std::string name, std::size_t parallelFrom)
    : FileName(std::move(name)), ParallelFrom(parallelFrom) {}

void TMemoryFile::Forget() {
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
    const TFileDescriptor file(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) throw EFOpenError(FileName);
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0 || S_ISDIR(st.st_mode)) throw EFOpenError(FileName);
    const auto sizeHint = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);

    const std::size_t kept = Text.Size();
    if (Parsed) {
        if (StartsWithKept(file.Get())) {
            if (EndsAtNul) return TState::Unchanged;
            Text.Reserve(std::max(sizeHint, kept) + 1);
            ReadRest(file.Get());
            if (Text.Size() == kept && !EndsAtNul) return TState::Unchanged;
            DropUnfinished();
            ParseNewText();
            AddUnfinished();
            return TState::Appended;
        }
        // Anything but an append: read it all again (simpler than resuming
        // at the first difference, and rare).
        if (::lseek(file.Get(), 0, SEEK_SET) != 0) throw EFReadError(FileName);
    }
    Forget();
    Text.ClearAndTrim(sizeHint);
    Ids.ClearAndTrim(sizeHint / 16);
    BlockEnds.ClearAndTrim(sizeHint / 64);
    for (TLineTable& t : Tables) t.Clear(sizeHint / 64 / Partitions);
    Text.Reserve(sizeHint + 1);
    ReadRest(file.Get());
    ParseNewText();
    AddUnfinished();
    Parsed = true;
    return TState::Replaced;
}

bool TMemoryFile::StartsWithKept(int fd) {
    const std::size_t textSize = Text.Size();
    const std::size_t want = textSize + (EndsAtNul ? 1 : 0);
    Chunk.Reserve(ChunkSize);
    std::size_t off = 0;
    while (off < want) {
        const std::size_t n = std::min(ChunkSize, want - off);
        const std::size_t got = ReadFull(fd, Chunk.Data(), n, FileName);
        const std::size_t inText = off < textSize ? std::min(got, textSize - off) : 0;
        if (std::memcmp(Chunk.Data(), Text.Data() + off, inText) != 0) return false;
        if (EndsAtNul && textSize >= off && textSize < off + got && Chunk[textSize - off] != '\0') return false;
        if (got < n) return false;  // the file is shorter now
        off += got;
    }
    return true;
}

void TMemoryFile::ReadRest(int fd) {
    for (;;) {
        const std::size_t size = Text.Size();
        Text.Reserve(size + ChunkSize);
        const std::size_t room = std::max(ChunkSize, Text.Capacity() - size);
        Text.ResizeUninitialized(size + room);
        const std::size_t got = ReadFull(fd, Text.Data() + size, room, FileName);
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
    const std::uint32_t hash = HashBytes(t + offset, length);
    const std::size_t part = hash >> (32 - PartitionBits);
    return (Tables[part].Intern(t, offset, length, hash) << PartitionBits) | static_cast<std::uint32_t>(part);
}

std::size_t TMemoryFile::ParseLines(std::size_t from, bool skipLineFeed, std::size_t part, bool blocks,
                                    std::size_t idsBefore) {
    const char* t = Text.Data();
    const std::size_t n = Text.Size();
    std::size_t i = from;
    if (skipLineFeed && i < n) {
        if (t[i] == '\n') ++i;
        skipLineFeed = false;
    }
    std::size_t parsedUpTo = i;

    // Lines of the wanted partitions wait in a batch, so that the table's
    // memory for all of them can be fetched at once.
    constexpr std::size_t Batch = 64;
    struct TPending {
        TLineTable::TLine Line;
        std::size_t Index;  // among the content lines
        std::uint32_t Part;
    };
    TPending pending[Batch];
    TLineTable::TLine misses[Batch];
    std::size_t missIndex[Batch];
    std::size_t count = 0, content = 0;
    TRecentLines recent[Partitions];
    std::uint32_t* ids = Ids.Data() + idsBefore;
    const auto flush = [&] {
        // Each partition's misses go to its table in order (ids are given
        // in order of first occurrence within a partition).
        for (std::size_t p = 0; p < Partitions; ++p) {
            std::size_t m = 0;
            for (std::size_t j = 0; j < count; ++j) {
                const TPending& q = pending[j];
                if (q.Part != p) continue;
                const std::uint32_t id = recent[p].Find(t, q.Line.Offset, q.Line.Length, q.Line.Hash);
                if (id != TRecentLines::NoId) {
                    ids[q.Index] = (id << PartitionBits) | q.Part;
                    recent[p].Remember(q.Line.Offset, q.Line.Length, q.Line.Hash, id);
                } else {
                    misses[m] = q.Line;
                    missIndex[m++] = j;
                }
            }
            if (m == 0) continue;
            Tables[p].InternAll(t, misses, m);
            for (std::size_t k = 0; k < m; ++k) {
                const TPending& q = pending[missIndex[k]];
                ids[q.Index] = (misses[k].Id << PartitionBits) | q.Part;
                recent[p].Remember(q.Line.Offset, q.Line.Length, q.Line.Hash, misses[k].Id);
            }
        }
        count = 0;
    };
    for (;;) {
        const std::size_t brk = FindBreak(t, i, n);
        if (brk == n) break;
        if (IsContent(t + i, brk - i)) {
            const std::uint32_t hash = HashBytes(t + i, brk - i);
            const std::size_t p = hash >> (32 - PartitionBits);
            if (part == Partitions || part == p) {
                pending[count++] = TPending{TLineTable::TLine{i, brk - i, hash, 0}, content, static_cast<std::uint32_t>(p)};
                if (count == Batch) flush();
            }
            ++content;
        } else if (blocks) {
            const std::size_t at = idsBefore + content;
            if (at > OpenBlockStart) BlockEnds.PushBack(static_cast<std::uint32_t>(at));
            OpenBlockStart = at;
        }
        i = brk + 1;
        if (t[brk] == '\r') {
            if (i < n) {
                if (t[i] == '\n') ++i;
            } else {
                skipLineFeed = true;  // an LF appended later still belongs to this CR
            }
        }
        parsedUpTo = i;
    }
    flush();
    if (blocks) {
        ParsedUpTo = parsedUpTo;
        SkipLineFeed = skipLineFeed;
    }
    return content;
}

void TMemoryFile::ParseNewText() {
    const std::size_t from = ParsedUpTo, n = Text.Size();
    const bool skip = SkipLineFeed;
    const std::size_t idsBefore = Ids.Size();
    // Room for every line the text can hold (two bytes each at least); only
    // what is written costs memory.
    Ids.ResizeUninitialized(idsBefore + (n - from) / 2 + 1);
    std::size_t content;
    if (n - from >= ParallelFrom && WorkerCount() > 1) {
        // Every core reads all the lines and interns those of its own
        // partition; the first also ends the blocks.
        for (TLineTable& table : Tables) table.Reserve((n - from) / 64 / Partitions);
        std::size_t counts[Partitions] = {};
        ParallelRanges(Partitions, Partitions, [&](std::size_t p, std::size_t, std::size_t) {
            counts[p] = ParseLines(from, skip, p, p == 0, idsBefore);
        });
        content = counts[0];
    } else {
        content = ParseLines(from, skip, Partitions, true, idsBefore);
    }
    Ids.ResizeUninitialized(idsBefore + content);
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
