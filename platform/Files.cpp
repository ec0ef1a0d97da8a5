#include "platform/Files.h"

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/FileLock.h"
#include "platform/ReadFile.h"

bool FileExists(const std::string& name) {
    TFileInfo st;
    return FileStat(name, st) == 0 && st.Kind == TFileKind::Regular;
}

void ReadWholeFile(const std::string& name, std::string& into) {
    TReadFile file(name);
    if (file.Folder()) throw EFOpenError(name, EISDIR);
    // Sized to the file first: a buffer that held a file of this size
    // before is reused as it is, not cleared again.
    into.resize(static_cast<std::size_t>(file.SizeHint()));
    into.resize(file.Read(into.data(), into.size()));
    if (into.size() == file.SizeHint()) file.ReadToEnd(into);  // it may have grown meanwhile
}

std::string ReadWholeFile(const std::string& name) {
    std::string s;
    ReadWholeFile(name, s);
    return s;
}

TFileTail ReadFileTail(const std::string& name, std::size_t maxBytes) {
    // Never waits on a named pipe: the open does not block, and anything
    // but a regular file is refused before a read.
    TReadFile file(name, TReadFile::TWait::NoWait);
    if (!file.Regular()) throw EFOpenError(name, "not a regular file");
    const std::uint64_t size = file.SizeHint();
    TFileTail tail;
    tail.Skipped = size > maxBytes ? size - maxBytes : 0;
    // One byte more than kept, to see whether the cut falls on a line start.
    const std::uint64_t from = tail.Skipped > 0 ? tail.Skipped - 1 : 0;
    std::string buf(static_cast<std::size_t>(size - from), '\0');
    buf.resize(file.ReadAt(buf.data(), buf.size(), from));  // shorter when the file shrank meanwhile
    std::size_t start = 0;
    if (tail.Skipped > 0 && !buf.empty()) {
        // buf[0] is the byte before the cut; a line begins after the first break.
        const std::size_t lf = buf.find_first_of("\r\n");
        start = lf == std::string::npos ? 1 : lf + 1;  // one huge line: cut inside it
        if (start < buf.size() && buf[start - 1] == '\r' && buf[start] == '\n') ++start;
        tail.Skipped += start - 1;
    }
    tail.Bytes = buf.substr(start);
    return tail;
}

void CheckReadable(const std::string& name) {
    if (!FileExists(name)) return;
    TOpenFile file(FileOpen(name, ofRead | ofNoWait), name);
    if (!file.Valid()) throw EFOpenError(name, errno);
}

std::uint64_t AppendBytes(const std::string& name, const std::string& bytes) {
    // ofNoWait: a named pipe without a reader fails at once instead of
    // blocking the program.
    TOpenFile file(FileOpen(name, ofWrite | ofAppend | ofCreate | ofNoWait, 0644), name);
    const TFileHandle fd = file.Get();
    if (!file.Valid()) throw EFOpenError(name, errno, true);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = FileWrite(fd, bytes.data() + done, bytes.size() - done, name);
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // Take back what part of the text did reach a regular file (a
            // full disk mid-write), so no half record stays behind - unless
            // another writer has appended after it meanwhile.
            TFileInfo st;
            const std::int64_t end = FileSeek(fd, 0, TSeekFrom::Current, name);
            if (done > 0 && end >= 0 && FileHandleStat(fd, st, name) == 0 && st.Kind == TFileKind::Regular &&
                st.Size == static_cast<std::uint64_t>(end))
                (void)FileTruncate(fd, static_cast<std::uint64_t>(end) - done, name);
            throw EFWriteError(name, err);
        }
        done += static_cast<std::size_t>(n);
    }
    const std::int64_t end = FileSeek(fd, 0, TSeekFrom::Current, name);
    if (file.Close() != 0) throw EFWriteError(name, errno);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

std::uint64_t AppendShared(const std::string& name, const std::string& bytes, const std::function<void()>& check) {
    const TFileLock lock(name);
    if (check) check();
    return AppendBytes(name, bytes);
}

bool TakeBackAppend(const std::string& name, std::uint64_t end, std::size_t size) {
    if (size == 0 || end < size) return false;
    const TFileLock lock(name);
    TOpenFile file(FileOpen(name, ofWrite | ofNoWait), name);
    if (!file.Valid()) return false;
    TFileInfo st;
    if (FileHandleStat(file.Get(), st, name) != 0 || st.Kind != TFileKind::Regular || st.Size != end) return false;
    return FileTruncate(file.Get(), end - size, name) == 0;
}

std::optional<std::uint64_t> FirstNulByte(const std::string& name) {
    if (!FileExists(name)) return std::nullopt;
    TReadFile file(name, TReadFile::TWait::NoWait);
    if (!file.Regular()) return std::nullopt;
    std::string piece(1 << 20, '\0');
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t got = file.Read(piece.data(), piece.size());
        if (const void* nul = std::memchr(piece.data(), 0, got))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(nul) - piece.data());
        if (got < piece.size()) return std::nullopt;
        at += got;
    }
}

bool EndsWithLineBreak(const std::string& name) {
    if (!FileExists(name)) return true;
    TReadFile file(name, TReadFile::TWait::NoWait);
    if (file.SizeHint() == 0) return true;
    char last = 0;
    if (file.ReadAt(&last, 1, file.SizeHint() - 1) != 1) throw EFReadError(name);  // it shrank meanwhile
    return last == '\n' || last == '\r';
}

bool PathTaken(const std::string& name) {
    TFileInfo st;
    return FileLinkStat(name, st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool FileSizeOf(const std::string& name, std::uint64_t& size) {
    TFileInfo st;
    if (FileStat(name, st) != 0) return false;
    size = st.Size;
    return true;
}
