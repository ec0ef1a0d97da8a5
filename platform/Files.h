#pragma once
// Whole-file reading and appending, with the platform's file errors.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Paths.h"

// True when name is an existing regular file (a folder is not a file).
bool FileExists(const std::string& name);

// Reads the whole file. Throws EFOpenError when it cannot be opened and
// EFReadError when reading fails midway.
std::string ReadWholeFile(const std::string& name);
// Same, into a caller's buffer (its capacity is reused).
void ReadWholeFile(const std::string& name, std::string& into);

// Throws EFOpenError (with the system's reason) when name is a regular file
// that cannot be opened for reading; anything else passes (the memory scan
// takes a missing file, or one that is not a regular file, as empty).
void CheckReadable(const std::string& name);

// The last part of a file that may be large: at most maxBytes of its end,
// begun at the first line that starts after the cut (at the cut itself when
// no line starts there: one huge line).
struct TFileTail {
    std::string Bytes;
    std::uint64_t Skipped = 0;  // bytes of the file before Bytes
};
// Reads the tail of a regular file. Never blocks on a named pipe or a
// device: anything but a regular file is refused with EFOpenError naming
// the file and "not a regular file"; a file that cannot be opened gives
// EFOpenError, a failed read EFReadError.
TFileTail ReadFileTail(const std::string& name, std::size_t maxBytes);

// Appends bytes at the end of the file with one write, creating the file
// empty first when it does not exist. Throws EFOpenError when the file
// cannot be opened or created, EFWriteError when fewer bytes than asked
// reach the file. Concurrent appenders never interleave inside one call.
// Returns the file's size right after the write (where the bytes end).
// The errors carry the system's reason (EFileError::Errno).
std::uint64_t AppendBytes(const std::string& name, const std::string& bytes);
// AppendBytes holding the file's lock (FileLock.h) for the one write: for
// the files that running copies also rewrite (the learned memory, the list
// of unanswered phrases), so that an append never lands in a file that a
// rewrite is about to replace. check, when given, runs under the lock right
// before the write; an exception out of it leaves the file untouched. What
// it reads is the file as no other copy is changing it: a read unguarded by
// the lock may meet another copy's cut and see zeros where the cut bytes were.
std::uint64_t AppendShared(const std::string& name, const std::string& bytes,
                           const std::function<void()>& check = {});

// Takes back an append of size bytes that ended at end: truncates the file
// to end - size, but only while it is a regular file whose size is still
// end (nobody has appended after it). Returns true when taken back.
bool TakeBackAppend(const std::string& name, std::uint64_t end, std::size_t size);

// The offset of the first NUL byte of the regular file name, read a piece
// at a time (memory stays small for any size); nullopt when it holds none
// or is missing or no regular file. Throws EFOpenError / EFReadError when
// it cannot be read.
std::optional<std::uint64_t> FirstNulByte(const std::string& name);

// False when name is a file whose last byte is neither LF nor CR (a torn
// last record or a hand edit); true for a missing or empty file. Throws
// EFOpenError / EFReadError when the file cannot be read.
bool EndsWithLineBreak(const std::string& name);

// Something is at the path, a dangling link included.
bool PathTaken(const std::string& name);

// The size of the file at name, or false when it cannot be looked at.
bool FileSizeOf(const std::string& name, std::uint64_t& size);
