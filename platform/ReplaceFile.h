#pragma once
// The one way the program replaces the whole content of a file: the settings
// file, the memory converters' output, anything rewritten rather than
// appended to; and its twin that makes a new file whole without replacing
// one that is there.
#include <functional>
#include <stdexcept>
#include <string>

// A replacement refused or failed; what() is "Unable to write to <path>",
// the path as the caller gave it.
struct EFReplaceError : std::runtime_error {
    explicit EFReplaceError(const std::string& path);
};

// Makes bytes the whole content of the file at path, so that any reader sees
// either the old content or the new one, never a mix, a part or nothing:
// - the new bytes go to a temporary file with a fresh unique name (created
//   exclusively, so no planted file or link can be written through) in the
//   same folder, reach the disk (fsync), and are renamed over the old file;
// - an existing file keeps its permission bits and, where the process may
//   set them, its owner and group; a new file gets 0666 less the umask;
// - a symbolic link stays a link: its target gets the new content;
// - a target that is read-only (no write bit, whoever runs the program,
//   because a rename would replace it regardless), not a regular file, or
//   in a folder that is missing or not writable is refused, and so is any
//   failure on the way: EFReplaceError, the file untouched and no temporary
//   file left behind.
// Two processes replacing the same file at once each leave a whole file;
// the one that renames last wins.
// beforeRename, when given, runs when the new file is complete and on the
// disk, right before it takes the old one's place (a caller that holds the
// old file open lets go of it there where the system cannot replace a file
// held open: FileCalls.h, ReplacesOpenFiles).
void ReplaceFile(const std::string& path, const std::string& bytes,
                 const std::function<void()>& beforeRename = {});

// Makes bytes a new file at path, whole or not at all, keeping a file that
// is already there (another running copy's): the bytes reach a temporary
// file as for ReplaceFile (unique name in the same folder, on the disk) and
// get the name path only when complete; the new file gets 0666 less the
// umask. Returns false when a file was there already. Throws EFWriteError
// with the system's reason (EFileError::Errno) on any failure, leaving no
// temporary file behind.
bool CreateFileWhole(const std::string& path, const std::string& bytes);
