// The shared-file lock on systems with flock(2): a whole-file lock that
// belongs to the open file description, so two descriptors of one process
// exclude each other as two processes do, and the lock goes with the
// descriptor when the holder dies.
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <chrono>

#include "platform/Errors.h"
#include "platform/FileCalls.h"

std::string LockFileName(const std::string& path) {
    // Beside the file a link leads to: every name of one file, one lock.
    struct stat st{};
    char resolved[PATH_MAX];
    if (FileLinkStat(path, st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
        return std::string(resolved) + ".lock";
    return path + ".lock";
}

namespace {
// A folder the person may not write to, or no folder at all: no lock file,
// and no rewrite either (the file's own operation then says why).
bool FolderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ENOENT; }

// Opens (or makes) the lock file: never through a link, never waiting on a
// named pipe; read-only is enough for flock, so a lock file made by another
// account serves as well.
int OpenLockFile(const std::string& name) {
    const int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = FileOpen(name, O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = FileOpen(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    return fd;
}

void Pause(long nanoseconds) {
    timespec t{0, nanoseconds};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// True when fd is still the file that has the name (nobody removed or
// replaced the lock file between the open and the lock).
bool StillNamed(int fd, const std::string& name) {
    struct stat held{}, named{};
    return FileDescriptorStat(fd, held, name) == 0 && FileLinkStat(name, named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
}  // namespace

TFileLock::TFileLock(const std::string& path, int timeoutMs) : LockName(LockFileName(path)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    long pause = 20'000;  // 20 us, doubled up to 2 ms while the holder keeps it
    for (;;) {
        const int fd = OpenLockFile(LockName);
        if (fd < 0) {
            const int err = errno;
            if (FolderRefuses(err)) return;  // not held: see the header
            throw EFOpenError(LockName, err, true);
        }
        struct stat st{};
        if (FileDescriptorStat(fd, st, LockName) != 0 || !S_ISREG(st.st_mode)) {
            FileClose(fd, LockName);
            throw EFOpenError(LockName, "not a regular file");
        }
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                const int err = errno;
                FileClose(fd, LockName);
                // A file system without locks: nothing to coordinate with.
                if (err == ENOLCK || err == EOPNOTSUPP) return;
                throw EFOpenError(LockName, err, true);
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                FileClose(fd, LockName);
                throw EFOpenError(LockName, "locked by another running copy");
            }
            Pause(pause);
            pause = std::min(pause * 2, 2'000'000L);
        }
        if (StillNamed(fd, LockName)) {
            Fd = fd;
            return;
        }
        FileClose(fd, LockName);  // a lock on a file nobody else will find: again
    }
}

TFileLock::~TFileLock() {
    if (Fd >= 0) FileClose(Fd, LockName);  // closing releases the lock
}
