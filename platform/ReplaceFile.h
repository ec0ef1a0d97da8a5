#pragma once
// The one way the program replaces the whole content of a file: the settings
// file, the memory converters' output, anything rewritten rather than
// appended to; and its twin that makes a new file whole without replacing
// one that is there.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

// A replacement refused or failed; what() is "Unable to write to <path>",
// the path as the caller gave it. Why, for a front end that words it: the
// system's error code, or a reason it has no code for.
struct EFReplaceError : std::runtime_error {
    explicit EFReplaceError(const std::string& path, int error = 0, std::string detail = {});
    std::string Path;
    int Errno;           // 0 when the reason is Detail or not known
    std::string Detail;  // "read-only file", "read-only folder", "not a regular file"
    // Detail, else the system's wording of Errno; "" when neither is known.
    std::string Reason() const;
};

// Makes bytes the whole content of the file at path, so that any reader sees
// either the old content or the new one, never a mix, a part or nothing:
// - the new bytes go to a temporary file with a fresh unique name (created
//   exclusively, so no planted file or link can be written through) in the
//   same folder, named "." + the file's name (cut to fit the system's 255
//   bytes) + "." + 6 letters or digits, reach the disk (fsync), and are
//   renamed over the old file;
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

// The same with the new content written piece by piece, so that a file
// larger than the memory can be rewritten: write calls put with each piece
// in order. A piece that cannot be written ends the writing (put does not
// return; write must let its exception pass) with EFReplaceError; any
// exception of write's own (its read failing, say) propagates. Either way
// the file is untouched and no temporary file is left behind. beforeRename
// as for ReplaceFile.
using TPutBytes = std::function<void(const char* bytes, std::size_t size)>;
void ReplaceFileWith(const std::string& path, const std::function<void(const TPutBytes& put)>& write,
                     const std::function<void()>& beforeRename = {});

// Makes bytes a new file at path, whole or not at all, keeping a file that
// is already there (another running copy's): the bytes reach a temporary
// file as for ReplaceFile (unique name in the same folder, on the disk) and
// get the name path only when complete; the new file gets 0666 less the
// umask. Returns false when a file was there already. Throws EFWriteError
// with the system's reason (EFileError::Errno) on any failure, leaving no
// temporary file behind.
bool CreateFileWhole(const std::string& path, const std::string& bytes);

// Removes what a copy of the program killed in the middle of ReplaceFile or
// CreateFileWhole on path left behind: the regular files of this account
// in path's folder named as its temporary copies are. Holds path's lock
// (FileLock.h) meanwhile, as every rewrite of the program's shared files
// does, so no copy a running program is writing is touched; when the lock
// is not free within a second nothing is removed. Returns how many went.
std::size_t RemoveStaleTemporaries(const std::string& path);
