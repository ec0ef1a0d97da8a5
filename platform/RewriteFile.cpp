#include "platform/RewriteFile.h"

#include <cerrno>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
#include "platform/ReplaceFile.h"

std::string FullPath(const std::string& path) { return AbsolutePath(path); }

bool RewriteFile(const std::string& path, const std::function<bool(const std::string& old, std::string& out)>& edit) {
    const TFileLock lock(path);
    // Kept open until the new file has taken the old one's place.
    std::optional<TReadFile> file;
    try {
        file.emplace(path, TReadFile::TWait::NoWait);
    } catch (const EFOpenError& e) {
        if (e.Errno != ENOENT) throw;  // a missing file reads as empty
    }
    std::string old;
    if (file) {
        if (!file->Regular()) throw EFOpenError(path);
        file->ReadToEnd(old);
    }
    std::string out;
    if (!edit(old, out)) return false;
    // Appends that reached the old file after it was read live on only in
    // the old file, which the open handle still reads: after the rename
    // where the system replaces a file held open, else right before it
    // (when the new file is already on the disk, so the moment in which an
    // append could still be lost is as short as it can be).
    std::string late;
    const auto readLate = [&] {
        try {
            if (file) file->ReadToEnd(late);
        } catch (const EFReadError&) {
            late.clear();  // the rewrite stands; what cannot be read is lost
        }
        file.reset();
    };
    if (ReplacesOpenFiles()) {
        ReplaceFile(FullPath(path), out);
        readLate();
    } else {
        ReplaceFile(FullPath(path), out, readLate);
    }
    if (!late.empty()) AppendBytes(path, late);
    return true;
}

bool CutTail(const std::string& path, const std::string& bytes) {
    const TFileLock lock(path);
    TFileInfo st;
    if (FileStat(path, st) != 0) {
        if (errno == ENOENT) return false;
        throw EFReplaceError(FullPath(path), errno);
    }
    if (st.Kind != TFileKind::Regular) throw EFReplaceError(FullPath(path), 0, "not a regular file");
    // No write bit: read-only by its own attributes, also for the superuser.
    if ((st.Mode & 0222) == 0) throw EFReplaceError(FullPath(path), 0, "read-only file");
    if (bytes.empty() || st.Size < bytes.size()) return false;
    TOpenFile file(FileOpen(path, ofReadWrite | ofNoWait), path);
    if (!file.Valid()) throw EFReplaceError(FullPath(path), errno);
    const std::uint64_t from = st.Size - bytes.size();
    std::string tail(bytes.size(), '\0');
    std::size_t done = 0;
    while (done < tail.size()) {
        const std::int64_t n = FileReadAt(file.Get(), tail.data() + done, tail.size() - done, from + done, path);
        if (n < 0) throw EFReadError(path, errno);
        if (n == 0) return false;  // shorter than it said: not the file we looked at
        done += static_cast<std::size_t>(n);
    }
    if (tail != bytes) return false;
    if (FileTruncate(file.Get(), from, path) != 0 || FileSync(file.Get(), path) != 0)
        throw EFReplaceError(FullPath(path), errno);
    return true;
}
