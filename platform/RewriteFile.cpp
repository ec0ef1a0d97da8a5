#include "platform/RewriteFile.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
#include "platform/ReplaceFile.h"

std::string FullPath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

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
    ReplaceFile(FullPath(path), out);
    // Appends that reached the old file after it was read live on only in
    // the old file, which the open descriptor still reads.
    std::string late;
    try {
        if (file) file->ReadToEnd(late);
    } catch (const EFReadError&) {
        late.clear();  // the rewrite stands; what cannot be read is lost
    }
    if (!late.empty()) AppendBytes(path, late);
    return true;
}
