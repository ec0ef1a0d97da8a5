// Folders.h on Windows. A new folder gets the default security of its
// parent (under the person's profile: private to the person).
#include "platform/Folders.h"

#include <windows.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/win32/WideText.h"

std::string MakeFolder(const std::string& dir) {
    // Every part after the root ("C:\", "\\server\share\"), in turn.
    std::size_t pos = PathRootLength(dir);
    while (pos < dir.size()) {
        while (pos < dir.size() && !IsPathSeparator(dir[pos])) ++pos;
        const std::string prefix = dir.substr(0, pos);
        if (!::CreateDirectoryW(SystemPath(prefix).c_str(), nullptr)) {
            const DWORD err = ::GetLastError();
            if (err != ERROR_ALREADY_EXISTS && err != ERROR_ACCESS_DENIED) {
                FailWith(err);
                return SystemErrorText(errno, NativeErrorFor(errno));
            }
        }
        while (pos < dir.size() && IsPathSeparator(dir[pos])) ++pos;
    }
    const DWORD attributes = ::GetFileAttributesW(SystemPath(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        FailWithLastError();
        return SystemErrorText(errno, NativeErrorFor(errno));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SystemErrorText(ENOTDIR, ERROR_DIRECTORY);
    if (!IsWritableFolder(dir)) return SystemErrorText(EACCES, ERROR_ACCESS_DENIED);
    return {};
}

bool IsWritableFolder(const std::string& dir) {
    // Access lists decide, and only trying tells: a file that goes away
    // when closed.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string probe = JoinPath(dir, ".velmora-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                    std::to_string(::GetTickCount64() + attempt) + ".tmp");
        const HANDLE h = ::CreateFileW(SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}
