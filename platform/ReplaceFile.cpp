#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <vector>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/FileLock.h"
#include "platform/Files.h"

EFReplaceError::EFReplaceError(const std::string& path, int error, std::string detail)
    : std::runtime_error("Unable to write to " + path), Path(path), Errno(error), Detail(std::move(detail)) {}

std::string EFReplaceError::Reason() const {
    if (!Detail.empty()) return Detail;
    return Errno != 0 ? std::strerror(Errno) : std::string();
}

namespace {
// The umask of the process, read without changing it (a new file gets the
// permissions any new file of the user would get); 022 when the system does
// not tell.
mode_t CurrentUmask() {
    std::string status;
    try {
        ReadWholeFile("/proc/self/status", status);
    } catch (const EFileError&) {
        return 022;
    }
    const std::size_t at = status.find("\nUmask:");
    if (at == std::string::npos) return 022;
    return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
}

// True when the mode carries no write bit at all: read-only by its own
// attributes. Checked besides access() because the superuser may write
// anything.
bool ReadOnlyByMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// 0, or the errno of the write that failed (ENOSPC for one that wrote
// nothing).
int WriteAll(int fd, const std::string& bytes, const std::string& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = FileWrite(fd, bytes.data() + done, bytes.size() - done, name);
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The longest name of a folder entry (the system's limit for most file
// systems); a target whose name is as long still gets a temporary copy.
constexpr std::size_t kNameMax = 255;
// The six characters mkostemp puts in place of "XXXXXX".
constexpr std::size_t kUniqueChars = 6;

// The temporary copies of target are named this, then kUniqueChars
// letters or digits: "." + target's name + ".", the name cut so that the
// whole fits in kNameMax bytes.
std::string TemporaryPrefix(const std::string& target) {
    const auto slash = target.find_last_of('/');
    std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    name.resize(std::min(name.size(), kNameMax - 2 - kUniqueChars));
    return "." + name + ".";
}

bool IsUniqueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Makes the rename itself durable; a folder that cannot be synced (some
// file systems refuse) leaves the rename done all the same.
void SyncFolder(const std::string& dir) {
    const int fd = FileOpen(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)FileSync(fd, dir);
    FileClose(fd, dir);
}

// The bytes in a file of a fresh unique name in target's folder dir
// (created exclusively, so no planted file or link is written through),
// with mode and, where the process may set them, the owner and group of
// `owner`; on the disk when this returns 0, with temp its name. Else the
// errno of the step that failed, the temporary file removed.
int WriteTemporary(const std::string& dir, const std::string& target, const std::string& bytes, mode_t mode,
                   const struct stat* owner, std::string& temp) {
    temp = dir + "/" + TemporaryPrefix(target) + "XXXXXX";
    const int fd = FileCreateUnique(temp);
    if (fd < 0) return errno;
    // Owner first: changing the owner may clear set-id bits the mode restores.
    if (owner && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid()))
        (void)!FileChown(fd, owner->st_uid, owner->st_gid, temp);  // only the superuser may; others keep their own
    int err = FileChmod(fd, mode, temp) == 0 ? 0 : errno;
    // The data reaches the disk before the file gets its real name, so a
    // crash leaves either the old file or the new one, never an empty one.
    if (err == 0) err = WriteAll(fd, bytes, temp);
    if (err == 0 && FileSync(fd, temp) != 0) err = errno;
    if (FileClose(fd, temp) != 0 && err == 0) err = errno;
    if (err != 0) FileUnlink(temp);
    return err;
}
}  // namespace

void ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string target = path;
    struct stat st{};
    if (FileLinkStat(path, st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) throw EFReplaceError(path, errno);  // a dangling link
        target = resolved;
    }

    const bool exists = FileStat(target, st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) throw EFReplaceError(path, 0, "not a regular file");
        if (ReadOnlyByMode(st)) throw EFReplaceError(path, 0, "read-only file");
        if (FileAccess(target, W_OK) != 0) throw EFReplaceError(path, errno);
    } else if (errno != ENOENT) {
        throw EFReplaceError(path, errno);
    }

    const std::string dir = ExtractFileDir(target);
    struct stat dirSt{};
    if (FileStat(dir, dirSt) != 0) throw EFReplaceError(path, errno);
    if (!S_ISDIR(dirSt.st_mode)) throw EFReplaceError(path, ENOTDIR);
    if (ReadOnlyByMode(dirSt)) throw EFReplaceError(path, 0, "read-only folder");
    if (FileAccess(dir, W_OK | X_OK) != 0) {
        const int err = errno;
        throw EFReplaceError(path, err, err == EACCES ? "read-only folder" : "");
    }

    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    std::string temp;
    if (const int err = WriteTemporary(dir, target, bytes, mode, exists ? &st : nullptr, temp); err != 0)
        throw EFReplaceError(path, err);
    if (FileRename(temp, target) != 0) {
        const int err = errno;
        FileUnlink(temp);
        throw EFReplaceError(path, err);
    }
    SyncFolder(dir);
}

bool CreateFileWhole(const std::string& path, const std::string& bytes) {
    const std::string dir = ExtractFileDir(path);
    // Held so that a starting copy never takes this temporary for a stale one.
    const TFileLock lock(path);
    std::string temp;
    if (const int err = WriteTemporary(dir, path, bytes, 0666 & ~CurrentUmask(), nullptr, temp); err != 0)
        throw EFWriteError(path, err);
    // A link, unlike a rename, never replaces a file that is there.
    const bool created = FileLink(temp, path) == 0;
    const int err = created || errno == EEXIST ? 0 : errno;
    FileUnlink(temp);
    if (err != 0) throw EFWriteError(path, err);
    if (created) SyncFolder(dir);
    return created;
}

std::size_t RemoveStaleTemporaries(const std::string& path) {
    std::optional<TFileLock> lock;
    try {
        lock.emplace(path, 1000);
    } catch (const EFileError&) {
        return 0;  // busy or refused: another start will clean up
    }
    const std::string dir = ExtractFileDir(path);
    const std::string prefix = TemporaryPrefix(path);
    std::vector<std::string> stale;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0 ||
                !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), IsUniqueChar))
                continue;
            struct stat st{};
            const std::string full = dir + "/" + name;
            if (FileLinkStat(full, st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) stale.push_back(full);
        }
        ::closedir(d);
    }
    std::size_t removed = 0;
    for (const std::string& f : stale) removed += FileUnlink(f) == 0;
    return removed;
}
