#include "platform/RewriteFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

// Closes the descriptor on every way out.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Reads from fd until its end; false on a read error.
bool ReadToEnd(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

// Writes bytes to a fresh temporary file beside path and renames it over
// path, keeping path's permission bits. False on any failure (nothing left).
bool ReplaceWhole(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode & 07777) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string FullPath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

bool RewriteFile(const std::string& path, const std::function<bool(const std::string& old, std::string& out)>& edit) {
    TFd file;
    file.Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    std::string old;
    struct stat st{};
    if (file.Fd >= 0) {
        if (::fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(path);
        if (!ReadToEnd(file.Fd, old)) throw EFReadError(path);
    } else if (errno != ENOENT) {
        throw EFOpenError(path);
    } else {
        st.st_mode = 0666 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }();
    }
    std::string out;
    if (!edit(old, out)) return false;
    // A read-only file refuses by its own write bits, also for root: a rename
    // would replace it regardless of them.
    if (file.Fd >= 0 && (st.st_mode & 0222) == 0) throw EIniWriteError(FullPath(path));
    if (!ReplaceWhole(path, out, st.st_mode)) throw EIniWriteError(FullPath(path));
    // Appends that reached the old file after it was read live on only in
    // the old file, which the open descriptor still reads.
    std::string late;
    if (file.Fd >= 0 && ReadToEnd(file.Fd, late) && !late.empty()) AppendBytes(path, late);
    return true;
}
