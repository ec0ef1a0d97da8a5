#include "platform/RewriteFile.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
#include "platform/ReplaceFile.h"

std::string FullPath(const std::string& path) { return AbsolutePath(path); }

namespace {
// Replaces path (whose lock the caller holds) by what write puts, then
// carries over what was appended to the old file, open as old, after
// offset `from` (what write copied of it): appends that reached the old
// file meanwhile live on only there, and the open handle still reads it.
// They are read after the rename where the system replaces a file held
// open, else right before it, the new file already on the disk, so that
// the moment in which an append could still be lost is as short as it can
// be; old is closed either way.
void ReplaceKeepingLate(const std::string& path, std::optional<TReadFile>& old, std::uint64_t from,
                        const std::function<void(const TPutBytes& put)>& write) {
    std::string late;
    const auto readLate = [&] {
        try {
            if (old) {
                old->Seek(from);
                old->ReadToEnd(late);
            }
        } catch (const EFReadError&) {
            late.clear();  // the rewrite stands; what cannot be read is lost
        }
        old.reset();
    };
    if (ReplacesOpenFiles()) {
        ReplaceFileWith(FullPath(path), write);
        readLate();
    } else {
        ReplaceFileWith(FullPath(path), write, readLate);
    }
    if (!late.empty()) AppendBytes(path, late);
}
}  // namespace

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
    ReplaceKeepingLate(path, file, old.size(), [&](const TPutBytes& put) { put(out.data(), out.size()); });
    return true;
}

namespace {
// Cuts the regular file at path short to from bytes in place; the caller
// holds its lock and has checked what goes. Refuses, as a rewrite would, a
// file that may not be written.
void TruncateAt(const std::string& path, std::uint64_t from) {
    TFileInfo st;
    if (FileStat(path, st) != 0) throw EFReplaceError(FullPath(path), errno);
    if (st.Kind != TFileKind::Regular) throw EFReplaceError(FullPath(path), 0, "not a regular file");
    // No write bit: read-only by its own attributes, also for the superuser.
    if ((st.Mode & 0222) == 0) throw EFReplaceError(FullPath(path), 0, "read-only file");
    TOpenFile file(FileOpen(path, ofReadWrite | ofNoWait), path);
    if (!file.Valid()) throw EFReplaceError(FullPath(path), errno);
    if (FileTruncate(file.Get(), from, path) != 0) throw EFReplaceError(FullPath(path), errno);
    // The cut stands for every reader now, so it is no failure when the
    // disk is not told at once: a crash could then bring the bytes back,
    // as a crash just before the cut would have kept them.
    FileSync(file.Get(), path);
}

// True when the file holds exactly bytes at offset.
bool HoldsAt(const TReadFile& file, std::uint64_t offset, const std::string& bytes) {
    std::string there(bytes.size(), '\0');
    return file.ReadAt(there.data(), there.size(), offset) == there.size() && there == bytes;
}

// How much of a file a streaming copy holds in memory at once.
constexpr std::size_t kCopyPiece = 1 << 20;
}  // namespace

bool CutTail(const std::string& path, const std::string& bytes) {
    const TFileLock lock(path);
    TFileInfo st;
    if (FileStat(path, st) != 0) {
        if (errno == ENOENT) return false;
        throw EFReplaceError(FullPath(path), errno);
    }
    if (st.Kind != TFileKind::Regular) throw EFReplaceError(FullPath(path), 0, "not a regular file");
    if ((st.Mode & 0222) == 0) throw EFReplaceError(FullPath(path), 0, "read-only file");
    if (bytes.empty() || st.Size < bytes.size()) return false;
    const std::uint64_t from = st.Size - bytes.size();
    if (!HoldsAt(TReadFile(path, TReadFile::TWait::NoWait), from, bytes)) return false;
    TruncateAt(path, from);
    return true;
}

TCutResult CutParts(const std::string& path, std::vector<TFileCut> parts) {
    const TFileLock lock(path);
    // Kept open until the new file has taken the old one's place.
    std::optional<TReadFile> file;
    try {
        file.emplace(path, TReadFile::TWait::NoWait);
    } catch (const EFOpenError& e) {
        if (e.Errno != ENOENT) throw;
        return parts.empty() ? TCutResult::Cut : TCutResult::Changed;
    }
    if (!file->Regular()) throw EFReplaceError(FullPath(path), 0, "not a regular file");
    if (parts.empty()) return TCutResult::Cut;
    const std::uint64_t size = file->SizeHint();
    for (const TFileCut& part : parts)
        if (part.Offset + part.Bytes.size() > size || !HoldsAt(*file, part.Offset, part.Bytes))
            return TCutResult::Changed;

    // The union of the parts, in file order.
    std::sort(parts.begin(), parts.end(), [](const TFileCut& a, const TFileCut& b) { return a.Offset < b.Offset; });
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gone;
    for (const TFileCut& part : parts) {
        const std::uint64_t end = part.Offset + part.Bytes.size();
        if (!gone.empty() && part.Offset <= gone.back().second)
            gone.back().second = std::max(gone.back().second, end);
        else
            gone.emplace_back(part.Offset, end);
    }
    TFileInfo now;
    if (gone.size() == 1 && gone[0].second == size && FileStat(path, now) == 0 && now.Size == size) {
        TruncateAt(path, gone[0].first);
        return TCutResult::Cut;
    }

    std::string piece;
    ReplaceKeepingLate(path, file, size, [&](const TPutBytes& put) {
        // Copies [from, to) of the old file.
        const auto copy = [&](std::uint64_t from, std::uint64_t to) {
            while (from < to) {
                piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, to - from)));
                const std::size_t n = file->ReadAt(piece.data(), piece.size(), from);
                if (n == 0) throw EFReadError(path, 0);  // shorter than when checked
                put(piece.data(), n);
                from += n;
            }
        };
        std::uint64_t at = 0;
        for (const auto& [begin, end] : gone) {
            copy(at, begin);
            at = end;
        }
        copy(at, size);
    });
    return TCutResult::Cut;
}
