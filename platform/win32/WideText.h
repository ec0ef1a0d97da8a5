#pragma once
// For the Windows implementations only: the program's UTF-8 text and the
// system's UTF-16, and the failures of the system's calls as errno values.
#include <windows.h>

#include <string>

// UTF-8 to UTF-16 and back; bytes that are no UTF-8 become U+FFFD.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, std::size_t length);

// The path as the system's file calls take it: UTF-16, and, when the full
// path is too long for the usual limit of 260 characters, in the form
// ("\\?\C:\..." or "\\?\UNC\server\share\...") that has no such limit.
std::wstring SystemPath(const std::string& utf8);

// Sets errno to the POSIX code nearest to the system's code and keeps the
// system's code for NativeErrorFor (Errors.h); returns -1.
int FailWith(DWORD code);
// The same with the POSIX code chosen by the caller, who knows more than the
// system's code tells (a folder opened as a file: EISDIR).
int FailWith(DWORD code, int error);
// The same for GetLastError().
int FailWithLastError();
