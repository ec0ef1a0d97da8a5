// FileCalls.h on POSIX systems: the calls of the same names.
#include "platform/FileCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/FileCallSeam.h"
#include "platform/Files.h"

namespace {
int Fd(TFileHandle h) { return static_cast<int>(h); }

// Joins seconds and nanoseconds into one nanosecond count: 2 s and 500 ns gives 2000000500.
std::int64_t Ns(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Fills every field of info from a stat result: a negative size reads as 0, Mode keeps the
// permission, set-id and sticky bits (07777), and Attributes is always 0.
void Describe(const struct stat& st, TFileInfo& info) {
    info.Kind = S_ISREG(st.st_mode)   ? TFileKind::Regular
                : S_ISDIR(st.st_mode) ? TFileKind::Folder
                : S_ISLNK(st.st_mode) ? TFileKind::Link
                                      : TFileKind::Other;
    info.Size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    info.Device = static_cast<std::uint64_t>(st.st_dev);
    info.Index = static_cast<std::uint64_t>(st.st_ino);
    info.ModifiedNs = Ns(st.st_mtim);
    info.ChangedNs = Ns(st.st_ctim);
    info.Mode = st.st_mode & 07777;
    info.Owner = st.st_uid;
    info.Group = st.st_gid;
    info.Attributes = 0;
}

// Hands back the system call's result unchanged and fills info only when that result is 0, so a
// failed stat leaves info as it was.
int Described(int r, const struct stat& st, TFileInfo& info) {
    if (r == 0) Describe(st, info);
    return r;
}
}  // namespace

TFileHandle FileOpen(const std::string& name, unsigned flags, unsigned mode) {
    // A call refused by FileCallRefused never reaches the system and returns NoFileHandle.
    if (FileCallRefused(TFileCall::Open, name)) return NoFileHandle;
    // ofReadWrite counts only when all of its bits are set; otherwise any ofWrite bit gives
    // write-only, and no write bit gives read-only. Every descriptor is close-on-exec.
    int f = (flags & ofReadWrite) == ofReadWrite ? O_RDWR : (flags & ofWrite) ? O_WRONLY : O_RDONLY;
    f |= O_CLOEXEC;
    if (flags & ofAppend) f |= O_APPEND;
    if (flags & ofCreate) f |= O_CREAT;
    if (flags & ofNoWait) f |= O_NONBLOCK;
    if (flags & ofFolder) f |= O_DIRECTORY;
    int fd;
    // An open interrupted by a signal is tried again, and the reads and writes below do the same.
    do fd = ::open(name.c_str(), f, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return NoFileHandle;
    // Only the open was not to wait: reads and writes on a pipe wait as usual.
    if (flags & ofNoWait) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
            // errno is kept across close so that the caller sees why fcntl failed, not what close
            // did.
            const int err = errno;
            ::close(fd);
            errno = err;
            return NoFileHandle;
        }
    }
    return fd;
}

TFileHandle FileCreateUnique(std::string& nameTemplate) {
    if (FileCallRefused(TFileCall::Open, nameTemplate)) return NoFileHandle;
    // mkostemp replaces the template's last six X characters in place, so on success nameTemplate
    // holds the name of the new file, created and opened read-write.
    const int fd = ::mkostemp(nameTemplate.data(), O_CLOEXEC);
    return fd < 0 ? NoFileHandle : fd;
}

std::int64_t FileRead(TFileHandle fd, void* into, std::size_t n, const std::string& name) {
    if (FileCallRefused(TFileCall::Read, name)) return -1;
    ssize_t r;
    do r = ::read(Fd(fd), into, n);
    while (r < 0 && errno == EINTR);
    return r;
}

std::int64_t FileReadAt(TFileHandle fd, void* into, std::size_t n, std::uint64_t offset, const std::string& name) {
    if (FileCallRefused(TFileCall::Read, name)) return -1;
    ssize_t r;
    // pread neither uses nor moves the file offset, so FileRead calls on the same descriptor go on
    // from where they were.
    do r = ::pread(Fd(fd), into, n, static_cast<off_t>(offset));
    while (r < 0 && errno == EINTR);
    return r;
}

std::int64_t FileWrite(TFileHandle fd, const void* bytes, std::size_t n, const std::string& name) {
    if (FileCallRefused(TFileCall::Write, name)) return -1;
    ssize_t r;
    do r = ::write(Fd(fd), bytes, n);
    while (r < 0 && errno == EINTR);
    return r;
}

int FileClose(TFileHandle fd, const std::string& name) {
    if (FileCallRefused(TFileCall::Close, name)) {
        const int err = errno;
        ::close(Fd(fd));  // a failed close still releases the descriptor
        errno = err;
        return -1;
    }
    // Not retried on EINTR: the descriptor is gone either way on Linux.
    return ::close(Fd(fd));
}

int FileRename(const std::string& from, const std::string& to) {
    if (FileCallRefused(TFileCall::Rename, to)) return -1;
    return ::rename(from.c_str(), to.c_str());
}

// On success, from and to name the same file; from is not removed here.
int FilePlaceNew(const std::string& from, const std::string& to) {
    if (FileCallRefused(TFileCall::Rename, to)) return -1;
    // A link, unlike a rename, never replaces a file that is there.
    return ::link(from.c_str(), to.c_str());
}

int FileStat(const std::string& name, TFileInfo& info) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    struct stat st{};
    return Described(::stat(name.c_str(), &st), st, info);
}

int FileLinkStat(const std::string& name, TFileInfo& info) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    struct stat st{};
    return Described(::lstat(name.c_str(), &st), st, info);
}

int FileHandleStat(TFileHandle fd, TFileInfo& info, const std::string& name) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    struct stat st{};
    return Described(::fstat(Fd(fd), &st), st, info);
}

std::int64_t FileSeek(TFileHandle fd, std::int64_t offset, TSeekFrom from, const std::string& name) {
    if (FileCallRefused(TFileCall::Seek, name)) return -1;
    const int whence = from == TSeekFrom::Start ? SEEK_SET : from == TSeekFrom::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(Fd(fd), static_cast<off_t>(offset), whence);
}

int FileTruncate(TFileHandle fd, std::uint64_t size, const std::string& name) {
    if (FileCallRefused(TFileCall::Truncate, name)) return -1;
    return ::ftruncate(Fd(fd), static_cast<off_t>(size));
}

int FileSync(TFileHandle fd, const std::string& name) {
    if (FileCallRefused(TFileCall::Sync, name)) return -1;
    return ::fsync(Fd(fd));
}

int FileWritable(const std::string& name) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    struct stat st{};
    // A name that cannot be examined fails here with stat's errno, before any access check is
    // made.
    if (::stat(name.c_str(), &st) != 0) return -1;
    // A folder is written to by creating files in it, which needs search too.
    return ::access(name.c_str(), S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK);
}

int FileUnlink(const std::string& name) {
    if (FileCallRefused(TFileCall::Unlink, name)) return -1;
    return ::unlink(name.c_str());
}

// The result is that of fchmod alone, because a failed fchown is ignored; fchown is not tried when
// the file already has the effective owner and group.
int FileCopyAccess(TFileHandle fd, unsigned mode, const TFileInfo* like, const std::string& name) {
    if (FileCallRefused(TFileCall::Chmod, name)) return -1;
    // Owner first: changing the owner may clear set-id bits the mode restores.
    // Only the superuser may give a file away; others keep their own.
    if (like && (like->Owner != ::geteuid() || like->Group != ::getegid()))
        (void)!::fchown(Fd(fd), like->Owner, like->Group);
    return ::fchmod(Fd(fd), static_cast<mode_t>(mode));
}

void FolderSync(const std::string& dir) {
    // Opening the folder and syncing it flushes its entries, so a file just renamed or created in
    // it stays after a crash. Any failure here is ignored.
    const TFileHandle fd = FileOpen(dir, ofRead | ofFolder);
    if (fd == NoFileHandle) return;
    (void)FileSync(fd, dir);
    FileClose(fd, dir);
}

std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath resolves every link and every . and ..; a path that does not exist or cannot be
    // resolved gives "".
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool ReplacesOpenFiles() { return true; }

// The umask of the process, read without changing it (a new file gets the
// permissions any new file of the user would get); 022 when the system does
// not tell.
unsigned NewFileMode() {
    std::string status;
    try {
        ReadWholeFile("/proc/self/status", status);
    } catch (const std::exception&) {
        return 0644;
    }
    // The field is searched for after a newline, so only a line that starts with Umask: matches.
    // Its value is octal.
    const std::size_t at = status.find("\nUmask:");
    if (at == std::string::npos) return 0644;
    // strtoul skips the blanks after the seven characters of "\nUmask:" and reads, for example,
    // 0022, giving 0666 & ~022 = 0644. The same 0644 is returned when the file or the field is
    // missing.
    return 0666 & ~static_cast<unsigned>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
}

// flock takes an exclusive lock without waiting. It returns -1 with errno EWOULDBLOCK when another
// open of the file holds the lock. The lock goes with the open file, so closing the handle
// releases it.
int FileTryLock(TFileHandle fd, const std::string&) {
    int r;
    do r = ::flock(static_cast<int>(fd), LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    // Names come in readdir order, without . and ..; a folder that cannot be opened gives an empty
    // list.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

// The effective user id, the one that access checks and file creation use.
std::uint32_t CurrentUserId() { return static_cast<std::uint32_t>(::geteuid()); }
