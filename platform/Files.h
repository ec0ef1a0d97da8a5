#pragma once
// Whole-file reading and appending, with the platform's file errors.
#include <string>

// True when name is an existing regular file (a folder is not a file).
bool FileExists(const std::string& name);

// Reads the whole file. Throws EFOpenError when it cannot be opened and
// EFReadError when reading fails midway.
std::string ReadWholeFile(const std::string& name);
// Same, into a caller's buffer (its capacity is reused).
void ReadWholeFile(const std::string& name, std::string& into);

// Appends bytes at the end of the file with one write, creating the file
// empty first when it does not exist. Throws EFOpenError when the file
// cannot be opened or created, EFWriteError when fewer bytes than asked
// reach the file. Concurrent appenders never interleave inside one call.
void AppendBytes(const std::string& name, const std::string& bytes);

// The folder part of a path, without the final slash ("." for a bare name).
std::string ExtractFileDir(const std::string& path);
// The path of the running executable.
std::string ExecutablePath();
