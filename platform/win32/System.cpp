// The system's services on Windows: paths (Paths.h), the error texts
// (Errors.h), random bits (Random.h), the local time (Clock.h), the known
// folders (UserFolders.h), and the text conversions of WideText.h.
#include <windows.h>
#include <bcrypt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/UserFolders.h"
#include "platform/win32/WideText.h"

// Two passes of MultiByteToWideChar: the first, given no buffer, returns the UTF-16 length, and
// the second fills a string of exactly that length, so no terminating NUL is kept. An empty input
// returns before either call, since the conversion takes no zero length.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The same two passes the other way round; length counts UTF-16 units and no NUL is needed, so a
// buffer from the system can be passed with its count.
std::string Narrow(const wchar_t* utf16, std::size_t length) {
    if (length == 0) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

namespace {
// GetFullPathNameW: the absolute form, "." and ".." taken out.
std::wstring FullWide(const std::wstring& path) {
    // An empty path comes back unchanged without a call, and so does a path the system cannot
    // resolve.
    if (path.empty()) return path;
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
        if (n == 0) return path;
        // A large enough buffer makes the call return the length without the NUL; a small one
        // makes it return the size needed with the NUL. For example, a 300-character result first
        // returns 301, the buffer grows to 301, and the second call returns 300.
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n);
    }
}

bool HasLongPrefix(const std::wstring& p) { return p.rfind(L"\\\\?\\", 0) == 0; }
}  // namespace

std::wstring SystemPath(const std::string& utf8) {
    const std::wstring wide = Widen(utf8);
    // Below the limit, less a file name of the twelve characters the system
    // keeps room for in a folder's name.
    if (wide.size() < MAX_PATH - 12 || HasLongPrefix(wide)) return wide;
    std::wstring full = FullWide(wide);
    if (full.size() < MAX_PATH - 12 || HasLongPrefix(full)) return full;
    // A network path "\\server\share\x" loses its two leading backslashes and becomes
    // "\\?\UNC\server\share\x"; a drive path just gets "\\?\" in front.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace {
// Per thread, so a failure on one thread does not change the text another thread looks up.
thread_local int lastErrno = 0;
thread_local DWORD lastCode = 0;

// Any code not listed maps to EIO.
int ErrnoFor(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    // Held by another program that shares the file with nobody, or has
    // locked the part asked for: busy, not forbidden (it passes).
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}
}  // namespace

int FailWith(DWORD code) { return FailWith(code, ErrnoFor(code)); }

// errno and the stored pair are set together, so NativeErrorFor hands back the system code only
// while its errno is the one last set on this thread.
int FailWith(DWORD code, int error) {
    lastErrno = error;
    lastCode = code;
    errno = lastErrno;
    return -1;
}

int FailWithLastError() { return FailWith(::GetLastError()); }

// After FailWith(ERROR_SHARING_VIOLATION) has set EBUSY, NativeErrorFor(EBUSY) gives that system
// code and NativeErrorFor(EACCES) gives 0, so the text falls back to strerror instead of
// describing an unrelated code.
unsigned NativeErrorFor(int error) { return error != 0 && error == lastErrno ? lastCode : 0; }

std::string SystemErrorText(int error, unsigned native) {
    if (native != 0) {
        wchar_t* text = nullptr;
        // Language 0: the person's language (Russian on a Russian system).
        const DWORD n = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            native, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // The system allocates the text, and LocalFree releases it once it is copied. Trailing
        // line breaks, blanks and full stops are cut. strerror is used when there is no system
        // code, no message, or nothing left after cutting.
        if (n > 0 && text) {
            std::string out = Narrow(text, n);
            ::LocalFree(text);
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
                out.pop_back();
            if (!out.empty()) return out;
        }
    }
    return std::strerror(error);
}

std::string AbsolutePath(const std::string& path) {
    std::wstring full = FullWide(Widen(path));
    return Narrow(full);
}

std::string CurrentFolder() {
    // The first call returns the size with the NUL and the second the length without it. A
    // failure, or a result of at least n (the folder changed to a longer one between the calls),
    // gives ".".
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return ".";
    std::wstring dir(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, dir.data());
    if (got == 0 || got >= n) return ".";
    dir.resize(got);
    return Narrow(dir);
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the name was cut off, so the buffer doubles and
        // the call is repeated.
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            // A leading "\\?\" is dropped so callers get the usual form of the path.
            if (HasLongPrefix(path)) path.erase(0, 4);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

std::uint64_t SystemRandom64() {
    std::uint64_t v = 0;
    // When the system generator fails, the bits come from the steady clock mixed with the address
    // of v.
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&v), sizeof v,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        v = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            reinterpret_cast<std::uintptr_t>(&v);
    return v;
}

std::string LocalDateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_s(&local, &now);
    char text[32];
    // The 19 characters of "YYYY-MM-DD hh:mm:ss" and the NUL fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Returns an empty string when the profile folder cannot be found. The path is freed with
// CoTaskMemFree whether or not the call succeeded, as the shell API requires.
std::string AccountHomeFolder() {
    PWSTR path = nullptr;
    std::string out;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) out = Narrow(path, std::wcslen(path));
    ::CoTaskMemFree(path);
    return out;
}

std::string KnownFolder(TKnownFolder folder) {
    // Any value other than RoamingAppData selects the local application data folder;
    // KF_FLAG_CREATE makes the folder when it does not exist yet.
    const KNOWNFOLDERID& id = folder == TKnownFolder::RoamingAppData ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData;
    PWSTR path = nullptr;
    std::string out;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) out = Narrow(path, std::wcslen(path));
    ::CoTaskMemFree(path);
    return out;
}
