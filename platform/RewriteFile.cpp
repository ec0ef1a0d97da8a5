#include "platform/RewriteFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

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
    }
    std::string out;
    if (!edit(old, out)) return false;
    ReplaceFile(FullPath(path), out);
    // Appends that reached the old file after it was read live on only in
    // the old file, which the open descriptor still reads.
    std::string late;
    if (file.Fd >= 0 && ReadToEnd(file.Fd, late) && !late.empty()) AppendBytes(path, late);
    return true;
}
