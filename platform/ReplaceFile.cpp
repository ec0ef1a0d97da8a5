#include "platform/ReplaceFile.h"

#include <cerrno>

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"

EFReplaceError::EFReplaceError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

namespace {
// True when the mode carries no write bit at all: read-only by its own
// attributes. Checked besides FileWritable because the superuser may write
// anything.
bool ReadOnlyByMode(const TFileInfo& st) { return (st.Mode & 0222) == 0; }

// 0, or the errno of the write that failed (ENOSPC for one that wrote
// nothing).
int WriteAll(TFileHandle fd, const std::string& bytes, const std::string& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = FileWrite(fd, bytes.data() + done, bytes.size() - done, name);
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The bytes in a file of a fresh unique name in target's folder dir
// (created exclusively, so no planted file or link is written through),
// with mode and, where the process may set them, the owner and group (on
// Windows the attributes) of `like`; on the disk when this returns 0, with
// temp its name. Else the errno of the step that failed, the temporary file
// removed.
int WriteTemporary(const std::string& dir, const std::string& target, const std::string& bytes, unsigned mode,
                   const TFileInfo* like, std::string& temp) {
    temp = JoinPath(dir, "." + ExtractFileName(target) + ".XXXXXX");
    const TFileHandle fd = FileCreateUnique(temp);
    if (fd == NoFileHandle) return errno;
    int err = FileCopyAccess(fd, mode, like, temp) == 0 ? 0 : errno;
    // The data reaches the disk before the file gets its real name, so a
    // crash leaves either the old file or the new one, never an empty one.
    if (err == 0) err = WriteAll(fd, bytes, temp);
    if (err == 0 && FileSync(fd, temp) != 0) err = errno;
    if (FileClose(fd, temp) != 0 && err == 0) err = errno;
    if (err != 0) FileUnlink(temp);
    return err;
}
}  // namespace

void ReplaceFile(const std::string& path, const std::string& bytes, const std::function<void()>& beforeRename) {
    std::string target = path;
    TFileInfo st;
    if (FileLinkStat(path, st) == 0 && st.Kind == TFileKind::Link) {
        target = ResolvedPath(path);
        if (target.empty()) throw EFReplaceError(path);  // a dangling link
    }

    const bool exists = FileStat(target, st) == 0;
    if (exists) {
        if (st.Kind != TFileKind::Regular || ReadOnlyByMode(st) || FileWritable(target) != 0)
            throw EFReplaceError(path);
    } else if (errno != ENOENT) {
        throw EFReplaceError(path);
    }

    const std::string dir = ExtractFileDir(target);
    TFileInfo dirSt;
    if (FileStat(dir, dirSt) != 0 || dirSt.Kind != TFileKind::Folder || ReadOnlyByMode(dirSt) ||
        FileWritable(dir) != 0)
        throw EFReplaceError(path);

    const unsigned mode = exists ? st.Mode : NewFileMode();
    std::string temp;
    if (WriteTemporary(dir, target, bytes, mode, exists ? &st : nullptr, temp) != 0) throw EFReplaceError(path);
    if (beforeRename) {
        try {
            beforeRename();
        } catch (...) {
            FileUnlink(temp);
            throw;
        }
    }
    if (FileRename(temp, target) != 0) {
        FileUnlink(temp);
        throw EFReplaceError(path);
    }
    FolderSync(dir);
}

bool CreateFileWhole(const std::string& path, const std::string& bytes) {
    const std::string dir = ExtractFileDir(path);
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
