#include "platform/RewriteFile.h"

#include <cerrno>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
#include "platform/ReplaceFile.h"

std::string FullPath(const std::string& path) { return AbsolutePath(path); }

bool RewriteFile(const std::string& path, const std::function<bool(const std::string& old, std::string& out)>& edit) {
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
