#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/FileLock.h"
#include "platform/Files.h"

EFReplaceError::EFReplaceError(const std::string& path, int error, std::string detail)
    : std::runtime_error("Unable to write to " + path), Path(path), Errno(error), Detail(std::move(detail)) {}

std::string EFReplaceError::Reason() const {
    if (!Detail.empty()) return Detail;
    return Errno != 0 ? SystemErrorText(Errno) : std::string();
}

namespace {
// The longest name of a folder entry (the system's limit for most file
// systems); a target whose name is as long still gets a temporary copy.
constexpr std::size_t kNameMax = 255;
// The characters that take the place of "XXXXXX" in a temporary name.
constexpr std::size_t kUniqueChars = 6;

// The temporary copies of target are named this, then kUniqueChars
// letters or digits: "." + target's name + ".", the name cut so that the
// whole fits in kNameMax bytes.
std::string TemporaryPrefix(const std::string& target) {
    std::string name = ExtractFileName(target);
    name.resize(std::min(name.size(), kNameMax - 2 - kUniqueChars));
    return "." + name + ".";
}

bool IsUniqueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when the mode carries no write bit at all: read-only by its own
// attributes. Checked besides FileWritable because the superuser may write
// anything.
bool ReadOnlyByMode(const TFileInfo& st) { return (st.Mode & 0222) == 0; }

// 0, or the errno of the write that failed (ENOSPC for one that wrote
// nothing).
int WriteAll(TFileHandle fd, const char* bytes, std::size_t size, const std::string& name) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t n = FileWrite(fd, bytes + done, size - done, name);
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The content that write puts in a file of a fresh unique name in target's
// folder dir (created exclusively, so no planted file or link is written
// through), with mode and, where the process may set them, the owner and
// group (on Windows the attributes) of `like`; on the disk when this
// returns 0, with temp its name. Else the errno of the step that failed,
// the temporary file removed; an exception out of write removes it too.
int WriteTemporary(const std::string& dir, const std::string& target,
                   const std::function<void(const TPutBytes& put)>& write, unsigned mode, const TFileInfo* like,
                   std::string& temp) {
    temp = JoinPath(dir, TemporaryPrefix(target) + "XXXXXX");
    const TFileHandle fd = FileCreateUnique(temp);
    if (fd == NoFileHandle) return errno;
    int err = FileCopyAccess(fd, mode, like, temp) == 0 ? 0 : errno;
    // The data reaches the disk before the file gets its real name, so a
    // crash leaves either the old file or the new one, never an empty one.
    if (err == 0) {
        struct TStop {};  // a piece failed: the rest is not worth reading
        try {
            write([&](const char* bytes, std::size_t size) {
                if ((err = WriteAll(fd, bytes, size, temp)) != 0) throw TStop{};
            });
        } catch (const TStop&) {
        } catch (...) {
            FileClose(fd, temp);
            FileUnlink(temp);
            throw;
        }
    }
    if (err == 0 && FileSync(fd, temp) != 0) err = errno;
    if (FileClose(fd, temp) != 0 && err == 0) err = errno;
    if (err != 0) FileUnlink(temp);
    return err;
}

int WriteTemporary(const std::string& dir, const std::string& target, const std::string& bytes, unsigned mode,
                   const TFileInfo* like, std::string& temp) {
    return WriteTemporary(
        dir, target, [&](const TPutBytes& put) { put(bytes.data(), bytes.size()); }, mode, like, temp);
}
}  // namespace

void ReplaceFile(const std::string& path, const std::string& bytes, const std::function<void()>& beforeRename) {
    ReplaceFileWith(path, [&](const TPutBytes& put) { put(bytes.data(), bytes.size()); }, beforeRename);
}

void ReplaceFileWith(const std::string& path, const std::function<void(const TPutBytes& put)>& write,
                     const std::function<void()>& beforeRename) {
    std::string target = path;
    TFileInfo st;
    if (FileLinkStat(path, st) == 0 && st.Kind == TFileKind::Link) {
        target = ResolvedPath(path);
        if (target.empty()) throw EFReplaceError(path, ENOENT);  // a dangling link
    }

    const bool exists = FileStat(target, st) == 0;
    if (exists) {
        if (st.Kind != TFileKind::Regular) throw EFReplaceError(path, 0, "not a regular file");
        if (ReadOnlyByMode(st)) throw EFReplaceError(path, 0, "read-only file");
        if (FileWritable(target) != 0) throw EFReplaceError(path, errno);
    } else if (errno != ENOENT) {
        throw EFReplaceError(path, errno);
    }

    const std::string dir = ExtractFileDir(target);
    TFileInfo dirSt;
    if (FileStat(dir, dirSt) != 0) throw EFReplaceError(path, errno);
    if (dirSt.Kind != TFileKind::Folder) throw EFReplaceError(path, ENOTDIR);
    if (ReadOnlyByMode(dirSt)) throw EFReplaceError(path, 0, "read-only folder");
    if (FileWritable(dir) != 0) {
        const int err = errno;
        throw EFReplaceError(path, err, err == EACCES ? "read-only folder" : "");
    }

    const unsigned mode = exists ? st.Mode : NewFileMode();
    std::string temp;
    if (const int err = WriteTemporary(dir, target, write, mode, exists ? &st : nullptr, temp); err != 0)
        throw EFReplaceError(path, err);
    if (beforeRename) {
        try {
            beforeRename();
        } catch (...) {
            FileUnlink(temp);
            throw;
        }
    }
    if (FileRename(temp, target) != 0) {
        const int err = errno;
        FileUnlink(temp);
        throw EFReplaceError(path, err);
    }
    FolderSync(dir);
}

bool CreateFileWhole(const std::string& path, const std::string& bytes) {
    const std::string dir = ExtractFileDir(path);
    // Held so that a starting copy never takes this temporary for a stale one.
    const TFileLock lock(path);
    std::string temp;
    if (const int err = WriteTemporary(dir, path, bytes, NewFileMode(), nullptr, temp); err != 0)
        throw EFWriteError(path, err);
    const bool created = FilePlaceNew(temp, path) == 0;
    const int err = created || errno == EEXIST ? 0 : errno;
    FileUnlink(temp);  // a link leaves it (a move does not: then this fails, harmlessly)
    if (err != 0) throw EFWriteError(path, err);
    if (created) FolderSync(dir);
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
    std::size_t removed = 0;
    for (const std::string& name : FolderEntries(dir)) {
        if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), IsUniqueChar))
            continue;
        const std::string full = JoinPath(dir, name);
        TFileInfo st;
        if (FileLinkStat(full, st) == 0 && st.Kind == TFileKind::Regular && st.Owner == CurrentUserId())
            removed += FileUnlink(full) == 0;
    }
    return removed;
}
