#include "engine/UMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    constexpr std::uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    constexpr std::uint64_t Cr = 0x0D * Ones, Lf = 0x0A * Ones;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, t + i, 8);
        const std::uint64_t a = w ^ Cr, b = w ^ Lf;
        // A byte of a or b is zero where w holds CR or LF.
        const std::uint64_t za = (a - Ones) & ~a & Highs;
        const std::uint64_t zb = (b - Ones) & ~b & Highs;
        if (za | zb) break;
        i += 8;
    }
    while (i < n && t[i] != '\r' && t[i] != '\n') ++i;
    return i;
}
}  // namespace

TMemoryFile::TMemoryFile(std::string name) : FileName(std::move(name)) {}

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
        Lines.Clear(0);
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
    Lines.Clear(sizeHint / 32);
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

void TMemoryFile::AddLine(std::size_t begin, std::size_t end) {
    const char* t = Text.Data();
    const std::size_t length = end - begin;
    if (IsContent(t + begin, length)) {
        Ids.PushBack(Lines.Intern(t, begin, length, HashBytes(t + begin, length)));
        return;
    }
    if (Ids.Size() > OpenBlockStart) BlockEnds.PushBack(Ids.Size());
    OpenBlockStart = Ids.Size();
}

void TMemoryFile::ParseNewText() {
    const char* t = Text.Data();
    const std::size_t n = Text.Size();
    std::size_t i = ParsedUpTo;
    if (SkipLineFeed && i < n) {
        if (t[i] == '\n') ++i;
        SkipLineFeed = false;
        ParsedUpTo = i;
    }
    for (;;) {
        const std::size_t brk = FindBreak(t, i, n);
        if (brk == n) break;
        AddLine(i, brk);
        i = brk + 1;
        if (t[brk] == '\r') {
            if (i < n) {
                if (t[i] == '\n') ++i;
            } else {
                SkipLineFeed = true;  // an LF appended later still belongs to this CR
            }
        }
        ParsedUpTo = i;
    }
}

void TMemoryFile::AddUnfinished() {
    // The last line, when no break ends it, and the block still open are
    // read as the end of the file reads them, and taken back at the next
    // append.
    const char* t = Text.Data();
    const std::size_t n = Text.Size();
    if (ParsedUpTo < n && IsContent(t + ParsedUpTo, n - ParsedUpTo)) {
        Ids.PushBack(Lines.Intern(t, ParsedUpTo, n - ParsedUpTo, HashBytes(t + ParsedUpTo, n - ParsedUpTo)));
        UnfinishedId = true;
    }
    if (Ids.Size() > OpenBlockStart) {
        BlockEnds.PushBack(Ids.Size());
        UnfinishedBlock = true;
    }
}

void TMemoryFile::DropUnfinished() {
    if (UnfinishedBlock) BlockEnds.ResizeUninitialized(BlockEnds.Size() - 1);
    if (UnfinishedId) Ids.ResizeUninitialized(Ids.Size() - 1);
    UnfinishedBlock = UnfinishedId = false;
}
