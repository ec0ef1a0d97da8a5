#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

bool FileExists(const std::string& name) {
    struct stat st{};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ReadWholeFile(const std::string& name, std::string& into) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(name);
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(name);
    }
    // The size is a hint: the file may grow or shrink while we read it.
    into.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    for (;;) {
        if (done == into.size()) into.resize(into.size() + 65536);
        const ssize_t n = ::read(fd, into.data() + done, into.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw EFReadError(name);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    into.resize(done);
}

std::string ReadWholeFile(const std::string& name) {
    std::string s;
    ReadWholeFile(name, s);
    return s;
}

TFileTail ReadFileTail(const std::string& name, std::size_t maxBytes) {
    // O_NONBLOCK: opening a named pipe without a writer would otherwise wait
    // for one for ever. The type is checked on the open descriptor, so the
    // file cannot be swapped between the check and the read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EFOpenError(name);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        throw EFOpenError(name);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(name, "not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
    TFileTail tail;
    tail.Skipped = size > maxBytes ? size - maxBytes : 0;
    // One byte more than kept, to see whether the cut falls on a line start.
    const std::uint64_t from = tail.Skipped > 0 ? tail.Skipped - 1 : 0;
    std::string buf(static_cast<std::size_t>(size - from), '\0');
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n = ::pread(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw EFReadError(name);
        }
        if (n == 0) break;  // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buf.resize(done);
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

void AppendBytes(const std::string& name, const std::string& bytes) {
    // O_NONBLOCK only for the open: a named pipe without a reader fails at
    // once instead of blocking the program.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) throw EFOpenError(name);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw EFOpenError(name);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Take back what part of the text did reach a regular file (a
            // full disk mid-write), so no half record stays behind - unless
            // another writer has appended after it meanwhile.
            struct stat st{};
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            if (done > 0 && end >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == end)
                (void)::ftruncate(fd, end - static_cast<off_t>(done));
            ::close(fd);
            throw EFWriteError(name);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw EFWriteError(name);
}

std::string ExtractFileDir(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ExecutablePath() {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}
