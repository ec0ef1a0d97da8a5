#pragma once
// Rewriting a file that other running copies of the program may append to
// (the user memory, the list of unanswered phrases) without losing what
// they append meanwhile.
#include <functional>
#include <string>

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

// The absolute form of path, for messages ("Unable to write to <full path>").
std::string FullPath(const std::string& path);
