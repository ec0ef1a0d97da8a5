#include "ui/core/BaseDirs.h"

#include <pwd.h>
#include <unistd.h>

namespace {
bool Absolute(const char* value) { return value && value[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeDir(const std::function<const char*(const char*)>& getEnv) {
    if (const char* home = getEnv("HOME"); Absolute(home)) return WithoutTrailingSlashes(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && Absolute(pw->pw_dir))
        return WithoutTrailingSlashes(pw->pw_dir);
    return "/";
}

std::string HomeBased(const std::function<const char*(const char*)>& getEnv, const char* name,
                      const std::string& home, const char* below) {
    if (const char* value = getEnv(name); Absolute(value)) return WithoutTrailingSlashes(value);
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
        while (begin <= all.size()) {
            std::size_t end = all.find(':', begin);
            if (end == std::string::npos) end = all.size();
            const std::string entry = all.substr(begin, end - begin);
            if (Absolute(entry.c_str())) dirs.DataDirs.push_back(WithoutTrailingSlashes(entry));
            begin = end + 1;
        }
    }
    if (dirs.DataDirs.empty()) dirs.DataDirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}
