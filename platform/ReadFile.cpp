#include "platform/ReadFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/Errors.h"
#include "platform/FileCalls.h"

namespace {
// The one loop: n bytes into `into` from the current position (offset < 0)
// or from offset, retried until they are all there or the file ends.
// FileRead and FilePRead already retry an interrupted call.
std::size_t ReadLoop(TFileHandle fd, char* into, std::size_t n, std::int64_t offset, const std::string& name) {
    std::size_t done = 0;
    while (done < n) {
        const std::int64_t r = offset < 0 ? FileRead(fd, into + done, n - done, name)
                                          : FileReadAt(fd, into + done, n - done,
                                                       static_cast<std::uint64_t>(offset) + done, name);
        if (r < 0) throw EFReadError(name, errno);
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}
}  // namespace

TReadFile::TReadFile(const std::string& name, TWait wait) : FileName(name) {
    // ofNoWait: opening a named pipe without a writer would otherwise wait
    // for one for ever. The kind of file is taken from the open descriptor,
    // so it cannot be swapped between the look and the read.
    Fd = FileOpen(FileName, ofRead | (wait == TWait::NoWait ? ofNoWait : 0u));
    if (Fd == NoFileHandle) throw EFOpenError(FileName, errno);
    TFileInfo& st = Info;
    if (FileHandleStat(Fd, st, FileName) != 0) {
        const int err = errno;
        FileClose(Fd, FileName);
        throw EFOpenError(FileName, err);
    }
    IsRegular = st.Kind == TFileKind::Regular;
    IsFolder = st.Kind == TFileKind::Folder;
}

TReadFile::~TReadFile() {
    if (Fd != NoFileHandle) FileClose(Fd, FileName);
}

std::size_t TReadFile::Read(void* into, std::size_t n) {
    const std::size_t got = ReadLoop(Fd, static_cast<char*>(into), n, -1, FileName);
    Position += got;
    return got;
}

std::size_t TReadFile::ReadAt(void* into, std::size_t n, std::uint64_t offset) const {
    return ReadLoop(Fd, static_cast<char*>(into), n, static_cast<std::int64_t>(offset), FileName);
}

void TReadFile::ReadToEnd(std::string& into) {
    std::size_t done = into.size();
    // Room for what the size when opened says is left; the file may have
    // grown since.
    into.resize(done + static_cast<std::size_t>(Info.Size > Position ? Info.Size - Position : 0));
    // Most files end where their size said: the first growth is a small
    // one that finds the end, not a quarter more memory to clear; a file
    // that keeps growing then grows the buffer by a quarter at a time.
    std::size_t step = 65536;
    try {
        for (;;) {
            if (done == into.size()) {
                into.resize(into.size() + step);
                step = std::max(step, into.size() / 4);
            }
            const std::size_t room = into.size() - done;
            const std::size_t got = Read(into.data() + done, room);
            done += got;
            if (got < room) break;
        }
    } catch (...) {
        into.resize(done);  // what was read, and no more
        throw;
    }
    into.resize(done);
}

void TReadFile::Seek(std::uint64_t offset) {
    if (FileSeek(Fd, static_cast<std::int64_t>(offset), TSeekFrom::Start, FileName) < 0) throw EFReadError(FileName, errno);
    Position = offset;
}
