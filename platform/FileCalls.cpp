#include "platform/FileCalls.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

TFileFaults::~TFileFaults() = default;

namespace {
TFileFaults* faults = nullptr;

// True (errno set) when the installed faults make this call fail.
bool Refused(TFileCall call, const std::string& name) {
    if (!faults) return false;
    const int err = faults->Inject(call, name);
    if (err == 0) return false;
    errno = err;
    return true;
}
}  // namespace

void SetFileFaults(TFileFaults* f) { faults = f; }

int FileOpen(const std::string& name, int flags, mode_t mode) {
    if (Refused(TFileCall::Open, name)) return -1;
    int fd;
    do fd = ::open(name.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int FileCreateUnique(std::string& nameTemplate) {
    if (Refused(TFileCall::Open, nameTemplate)) return -1;
    return ::mkostemp(nameTemplate.data(), O_CLOEXEC);
}

ssize_t FileRead(int fd, void* into, std::size_t n, const std::string& name) {
    if (Refused(TFileCall::Read, name)) return -1;
    ssize_t r;
    do r = ::read(fd, into, n);
    while (r < 0 && errno == EINTR);
    return r;
}

ssize_t FilePRead(int fd, void* into, std::size_t n, off_t offset, const std::string& name) {
    if (Refused(TFileCall::Read, name)) return -1;
    ssize_t r;
    do r = ::pread(fd, into, n, offset);
    while (r < 0 && errno == EINTR);
    return r;
}

ssize_t FileWrite(int fd, const void* bytes, std::size_t n, const std::string& name) {
    if (Refused(TFileCall::Write, name)) return -1;
    ssize_t r;
    do r = ::write(fd, bytes, n);
    while (r < 0 && errno == EINTR);
    return r;
}

int FileClose(int fd, const std::string& name) {
    if (Refused(TFileCall::Close, name)) {
        const int err = errno;
        ::close(fd);  // a failed close still releases the descriptor
        errno = err;
        return -1;
    }
    // Not retried on EINTR: the descriptor is gone either way on Linux.
    return ::close(fd);
}

int FileRename(const std::string& from, const std::string& to) {
    if (Refused(TFileCall::Rename, to)) return -1;
    return ::rename(from.c_str(), to.c_str());
}

int FileLink(const std::string& from, const std::string& to) {
    if (Refused(TFileCall::Rename, to)) return -1;
    return ::link(from.c_str(), to.c_str());
}

int FileStat(const std::string& name, struct stat& st) {
    if (Refused(TFileCall::Stat, name)) return -1;
    return ::stat(name.c_str(), &st);
}

int FileLinkStat(const std::string& name, struct stat& st) {
    if (Refused(TFileCall::Stat, name)) return -1;
    return ::lstat(name.c_str(), &st);
}

int FileDescriptorStat(int fd, struct stat& st, const std::string& name) {
    if (Refused(TFileCall::Stat, name)) return -1;
    return ::fstat(fd, &st);
}

off_t FileSeek(int fd, off_t offset, int whence, const std::string& name) {
    if (Refused(TFileCall::Seek, name)) return -1;
    return ::lseek(fd, offset, whence);
}

int FileTruncate(int fd, off_t size, const std::string& name) {
    if (Refused(TFileCall::Truncate, name)) return -1;
    return ::ftruncate(fd, size);
}

int FileSync(int fd, const std::string& name) {
    if (Refused(TFileCall::Sync, name)) return -1;
    return ::fsync(fd);
}

int FileAccess(const std::string& name, int mode) {
    if (Refused(TFileCall::Stat, name)) return -1;
    return ::access(name.c_str(), mode);
}

int FileUnlink(const std::string& name) {
    if (Refused(TFileCall::Unlink, name)) return -1;
    return ::unlink(name.c_str());
}

int FileChmod(int fd, mode_t mode, const std::string& name) {
    if (Refused(TFileCall::Chmod, name)) return -1;
    return ::fchmod(fd, mode);
}

int FileChown(int fd, uid_t uid, gid_t gid, const std::string& name) {
    if (Refused(TFileCall::Chmod, name)) return -1;
    return ::fchown(fd, uid, gid);
}
