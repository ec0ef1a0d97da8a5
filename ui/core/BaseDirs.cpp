/*
 * Computes the per-user settings and data folders and the shared data folders. They come either
 * from the XDG environment variables, with the account's home as fallback, or from the Windows
 * known folders. SystemBaseDirs picks the known folders when both are found; otherwise it reads
 * the process environment through XdgBaseDirs.
 */
#include "ui/core/BaseDirs.h"

#include <cstdlib>

#include "platform/UserFolders.h"

namespace {
bool Absolute(const char* value) { return value && value[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeDir(const std::function<const char*(const char*)>& getEnv) {
    if (const char* home = getEnv("HOME"); Absolute(home)) return WithoutTrailingSlashes(home);
    if (const std::string home = AccountHomeFolder(); Absolute(home.c_str())) return WithoutTrailingSlashes(home);
    return "/";
}

std::string HomeBased(const std::function<const char*(const char*)>& getEnv, const char* name,
                      const std::string& home, const char* below) {
    if (const char* value = getEnv(name); Absolute(value)) return WithoutTrailingSlashes(value);
    // A root home is dropped before the suffix, so "/" gives "/.config" rather than "//.config".
    return (home == "/" ? std::string() : home) + below;
}
}  // namespace

TBaseDirs XdgBaseDirs(const std::function<const char*(const char*)>& getEnv) {
    const std::string home = HomeDir(getEnv);
    TBaseDirs dirs;
    dirs.ConfigHome = HomeBased(getEnv, "XDG_CONFIG_HOME", home, "/.config");
    dirs.DataHome = HomeBased(getEnv, "XDG_DATA_HOME", home, "/.local/share");
    if (const char* list = getEnv("XDG_DATA_DIRS")) {
        const std::string all = list;
        std::size_t begin = 0;
        // The <= test also visits the piece after a trailing colon, and an empty value yields one
        // empty entry, which is skipped. For example, "/a::b:/c/" keeps "/a" and "/c".
        while (begin <= all.size()) {
            std::size_t end = all.find(':', begin);
            if (end == std::string::npos) end = all.size();
            const std::string entry = all.substr(begin, end - begin);
            if (Absolute(entry.c_str())) dirs.DataDirs.push_back(WithoutTrailingSlashes(entry));
            begin = end + 1;
        }
    }
    // The defaults apply only when no entry was absolute.
    if (dirs.DataDirs.empty()) dirs.DataDirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

TBaseDirs KnownFolderBaseDirs(const std::string& roamingAppData, const std::string& localAppData) {
    TBaseDirs dirs;
    dirs.ConfigHome = roamingAppData;
    dirs.DataHome = localAppData;
    dirs.Folder = "Velmora";
    return dirs;
}

TBaseDirs SystemBaseDirs() {
    const std::string roaming = KnownFolder(TKnownFolder::RoamingAppData);
    const std::string local = KnownFolder(TKnownFolder::LocalAppData);
    if (!roaming.empty() && !local.empty()) return KnownFolderBaseDirs(roaming, local);
    return XdgBaseDirs([](const char* name) { return std::getenv(name); });
}
