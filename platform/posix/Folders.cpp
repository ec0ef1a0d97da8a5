// Folders.h on POSIX systems.
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

// Creates each missing folder along dir, one prefix at a time, with mode 0700. It then checks that
// dir is a folder this process may write and search. It returns "" on success, otherwise the
// system's error text.
std::string MakeFolder(const std::string& dir) {
    std::string prefix;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // The search starts at pos + 1, so a leading slash makes no empty prefix: "/a/b" gives
        // "/a", then the whole of "/a/b".
        pos = dir.find('/', pos + 1);
        prefix = dir.substr(0, pos);
        struct stat st{};
        if (prefix.empty() || ::stat(prefix.c_str(), &st) == 0) continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return SystemErrorText(errno);
    }
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0) return SystemErrorText(errno);
    if (!S_ISDIR(st.st_mode)) return SystemErrorText(ENOTDIR);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return SystemErrorText(errno);
    return {};
}

bool IsWritableFolder(const std::string& dir) {
    // The mode bits too: the superuser passes access() for any folder.
    struct stat st{};
    return ::stat(dir.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 && ::access(dir.c_str(), W_OK) == 0;
}
