#pragma once
// The lock that every running copy of the program takes on a shared file
// for the shortest time it changes it: each append to and each rewrite of
// the learned memory and of the list of unanswered phrases, and each
// read-modify-write of the settings file. It is an advisory lock on a lock
// file beside the file, "<name>.lock", so that it can be held across the
// file's replacement by a new one (a rename) and still be the same lock for
// every copy. The lock file stays in place: removing it would let one copy
// lock the old file and another a new one.
//
// Nobody waits on it for long: holders only read, append, truncate or
// replace the file under it, never think or wait for the person. A copy
// that waits longer than the timeout (another copy stopped while holding
// it) gets EFOpenError with the reason "locked by another running copy".
//
// Where the lock file cannot be made because the folder is not writable
// (EACCES, EPERM, EROFS) or missing (ENOENT), no rewrite of the file is
// possible either, and appends of one write each do not interleave: the
// lock is then not held (Held() is false) and the caller goes on, its own
// operation on the file saying what is wrong. Any other failure to open it
// (a link or a folder planted under its name) throws EFOpenError naming the
// lock file, with the system's reason.
#include <string>

#include "platform/FileCalls.h"

class TFileLock {
public:
    // Waits at most this long by default, in milliseconds.
    static constexpr int kDefaultTimeoutMs = 10000;

    // Takes the lock of the file at path (waits while another holder has
    // it). Threads of one process exclude each other as processes do.
    explicit TFileLock(const std::string& path, int timeoutMs = kDefaultTimeoutMs);
    ~TFileLock();  // releases it
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Held() const { return Fd != NoFileHandle; }

private:
    TFileHandle Fd = NoFileHandle;  // the open lock file while held
    std::string LockName;
};

// The lock file of path: path + ".lock", beside the file a symbolic link
// at path leads to (so that every name of one file shares one lock).
std::string LockFileName(const std::string& path);
