#pragma once
// Rewriting a file that other running copies of the program may append to
// (the user memory, the list of unanswered phrases) without losing what
// they append meanwhile.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads the file at path (a missing file reads as empty) and asks edit for
// its new content; edit returns false to leave the file as it is. The new
// content replaces the file whole through ReplaceFile (a reader sees the old
// or the new one, never a mix; permissions kept). The file's lock
// (FileLock.h) is held from the read to the replacement, so the content
// edit sees is the file's last one and every copy's AppendShared waits;
// whatever anything else appended to the old file meanwhile is appended
// again to the new one, so no append is lost to the rewrite.
// Returns whether the file was rewritten.
// Throws EFReplaceError ("Unable to write to <full path>") when the file
// cannot be replaced (a read-only file or folder), leaving it as it was;
// EFOpenError / EFReadError when it cannot be read.
bool RewriteFile(const std::string& path, const std::function<bool(const std::string& old, std::string& out)>& edit);

// Takes bytes back from the end of the file at path when the file still
// ends with exactly them: cuts the file short by their length in place,
// holding the file's lock (FileLock.h), so the rest of the file is neither
// read nor copied whatever its size (a cut is one step: a reader or a crash
// sees the file with them or without them). Returns false, changing
// nothing, when the file is missing or does not end with them. Throws
// EFReplaceError ("Unable to write to <full path>", with the reason) when the
// file may not be written (read-only by its mode, not a regular file) or the
// cut fails, EFReadError when its end cannot be read.
bool CutTail(const std::string& path, const std::string& bytes);

// A part of a file to take out: the bytes expected at Offset.
struct TFileCut {
    std::uint64_t Offset = 0;
    std::string Bytes;
};
enum class TCutResult {
    Cut,     // every part was there and is gone
    Changed  // some part was no longer those bytes at that place: nothing changed
};
// Takes the given parts out of the file at path, keeping every other byte
// in order, in time and memory that do not grow with the file beyond one
// pass over it. Under the file's lock (FileLock.h) each part is first read
// again at its offset: when any is missing or differs, nothing is written
// (Changed). Parts may touch or overlap (the bytes of each are checked;
// their union goes). When the union is one part that ends the file, the
// file is cut short in place (as CutTail); otherwise the rest is copied,
// a piece at a time, into a new file that replaces it as ReplaceFile does,
// and whatever anything appended to the old file meanwhile is appended to
// the new one. Throws EFReplaceError ("Unable to write to <full path>",
// with the reason) when the file may not be written or replaced, leaving
// it as it was; EFOpenError / EFReadError when it cannot be read. A missing
// file, or no parts, changes nothing (Changed, resp. Cut).
TCutResult CutParts(const std::string& path, std::vector<TFileCut> parts);

// The absolute form of path, for messages ("Unable to write to <full path>").
std::string FullPath(const std::string& path);
