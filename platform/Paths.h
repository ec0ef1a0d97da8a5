#pragma once
// Paths as the program holds them: UTF-8 text. On Windows both '\' and '/'
// separate the parts, and a path may begin with a drive ("C:\", "C:") or a
// server's share ("\\server\share\"); elsewhere only '/' separates, and '\'
// is an ordinary character of a name.
//
// The functions that take a TPathStyle work on the text alone, so the rules
// of either system can be used (and tested) on any; the others ask the
// system and use its own style.
#include <cstddef>
#include <string>

enum class TPathStyle { Posix, Windows };

#ifdef _WIN32
constexpr TPathStyle NativePathStyle = TPathStyle::Windows;
#else
constexpr TPathStyle NativePathStyle = TPathStyle::Posix;
#endif

bool IsPathSeparator(char c, TPathStyle style = NativePathStyle);

// How many characters of path are its root: "/" (1); "C:\" (3), "C:" (2),
// "\\server\share\" or "\\server\share" (all of it), "\" (1); 0 for a
// relative path.
std::size_t PathRootLength(const std::string& path, TPathStyle style = NativePathStyle);

// True when path names the same place whatever the current folder is (on
// Windows, "C:x" and "\x" are not: they depend on the current folder or
// drive).
bool IsAbsolutePath(const std::string& path, TPathStyle style = NativePathStyle);

// The folder part of a path without the separator after it ("." for a bare
// name); a root stays whole ("/", "C:\", "\\server\share\").
std::string ExtractFileDir(const std::string& path, TPathStyle style = NativePathStyle);

// The last part of a path (after the last separator or the drive).
std::string ExtractFileName(const std::string& path, TPathStyle style = NativePathStyle);

// dir and name with one separator between them: '/', or on Windows the one
// dir uses last ('\' when it has none); name alone when dir is empty.
std::string JoinPath(const std::string& dir, const std::string& name, TPathStyle style = NativePathStyle);

// The absolute form of path against the current folder, with "." and ".."
// parts taken out and the system's separators; path itself when the system
// cannot tell.
std::string AbsolutePath(const std::string& path);

// The current folder, absolute; "." when the system cannot tell.
std::string CurrentFolder();

// The path of the running executable; "" when the system cannot tell.
std::string ExecutablePath();
