#pragma once
// Whole-file reading and appending, with the platform's file errors.
#include <cstddef>
#include <cstdint>
#include <string>

// True when name is an existing regular file (a folder is not a file).
bool FileExists(const std::string& name);

// Reads the whole file. Throws EFOpenError when it cannot be opened and
// EFReadError when reading fails midway.
std::string ReadWholeFile(const std::string& name);
// Same, into a caller's buffer (its capacity is reused).
void ReadWholeFile(const std::string& name, std::string& into);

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
void AppendBytes(const std::string& name, const std::string& bytes);

// The folder part of a path, without the final slash ("." for a bare name).
std::string ExtractFileDir(const std::string& path);
// The path of the running executable.
std::string ExecutablePath();
