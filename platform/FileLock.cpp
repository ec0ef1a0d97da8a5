#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/Errors.h"
#include "platform/FileCalls.h"

std::string LockFileName(const std::string& path) {
    // Beside the file a link leads to: every name of one file, one lock.
    TFileInfo st;
    if (FileLinkStat(path, st) == 0 && st.Kind == TFileKind::Link) {
        const std::string resolved = ResolvedPath(path);
        if (!resolved.empty()) return resolved + ".lock";
    }
    return path + ".lock";
}

namespace {
// A folder the person may not write to, or no folder at all: no lock file,
// and no rewrite either (the file's own operation then says why).
bool FolderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ENOENT; }

// Opens (or makes) the lock file, never waiting on a named pipe; reading is
// enough to lock, so a lock file made by another account serves as well.
TFileHandle OpenLockFile(const std::string& name) {
    TFileHandle fd = FileOpen(name, ofReadWrite | ofCreate | ofNoWait);
    if (fd == NoFileHandle && errno == EACCES) fd = FileOpen(name, ofRead | ofNoWait);
    return fd;
}

// True when fd is still the file that has the name (nobody removed or
// replaced the lock file between the open and the lock).
bool StillNamed(TFileHandle fd, const std::string& name) {
    TFileInfo held, named;
    return FileHandleStat(fd, held, name) == 0 && FileLinkStat(name, named) == 0 && held.Device == named.Device &&
           held.Index == named.Index;
}
}  // namespace

TFileLock::TFileLock(const std::string& path, int timeoutMs) : LockName(LockFileName(path)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(20);  // doubled up to 2 ms while the holder keeps it
    for (;;) {
        TFileInfo st;
        // A link planted under the lock's name is never followed.
        if (FileLinkStat(LockName, st) == 0 && st.Kind != TFileKind::Regular)
            throw EFOpenError(LockName, "not a regular file");
        const TFileHandle fd = OpenLockFile(LockName);
        if (fd == NoFileHandle) {
            const int err = errno;
            if (FolderRefuses(err)) return;  // not held: see the header
            throw EFOpenError(LockName, err, true);
        }
        if (FileHandleStat(fd, st, LockName) != 0 || st.Kind != TFileKind::Regular) {
            FileClose(fd, LockName);
            throw EFOpenError(LockName, "not a regular file");
        }
        for (;;) {
            if (FileTryLock(fd, LockName) == 0) break;
            const int err = errno;
            if (err != EWOULDBLOCK) {
                FileClose(fd, LockName);
                // A file system without locks: nothing to coordinate with.
                if (err == ENOLCK || err == EOPNOTSUPP) return;
                throw EFOpenError(LockName, err, true);
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                FileClose(fd, LockName);
                throw EFOpenError(LockName, "locked by another running copy");
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(2000));
        }
        if (StillNamed(fd, LockName)) {
            Fd = fd;
            return;
        }
        FileClose(fd, LockName);  // a lock on a file nobody else will find: again
    }
}

TFileLock::~TFileLock() {
    if (Fd != NoFileHandle) FileClose(Fd, LockName);  // closing releases the lock
}
