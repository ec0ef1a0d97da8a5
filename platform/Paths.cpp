#include "platform/Paths.h"

bool IsPathSeparator(char c, TPathStyle style) { return c == '/' || (style == TPathStyle::Windows && c == '\\'); }

std::size_t PathRootLength(const std::string& path, TPathStyle style) {
    if (style == TPathStyle::Posix) return !path.empty() && path[0] == '/' ? 1 : 0;
    const auto sep = [&](std::size_t k) { return k < path.size() && IsPathSeparator(path[k], style); };
    if (sep(0) && sep(1)) {
        // "\\server\share\": the server's name, then the share's.
        std::size_t k = 2;
        for (int part = 0; part < 2; ++part) {
            while (k < path.size() && !sep(k)) ++k;
            if (part == 0 && k < path.size()) ++k;
        }
        return sep(k) ? k + 1 : k;
    }
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return sep(2) ? 3 : 2;
    return sep(0) ? 1 : 0;
}

bool IsAbsolutePath(const std::string& path, TPathStyle style) {
    const std::size_t root = PathRootLength(path, style);
    if (style == TPathStyle::Posix) return root == 1;
    if (root >= 2 && IsPathSeparator(path[0], style) && IsPathSeparator(path[1], style)) return true;  // a share
    return root == 3;                                                                                   // "C:\"
}

namespace {
// Where the last part begins: after the root, the last separator past it.
std::size_t LastPartStart(const std::string& path, TPathStyle style, std::size_t root) {
    std::size_t k = path.size();
    while (k > root && !IsPathSeparator(path[k - 1], style)) --k;
    return k;
}
}  // namespace

std::string ExtractFileDir(const std::string& path, TPathStyle style) {
    const std::size_t root = PathRootLength(path, style);
    std::size_t end = LastPartStart(path, style, root);
    if (end == 0) return ".";
    // The separators before the last part go, but never into the root.
    while (end > root && IsPathSeparator(path[end - 1], style)) --end;
    return path.substr(0, end);
}

std::string ExtractFileName(const std::string& path, TPathStyle style) {
    return path.substr(LastPartStart(path, style, PathRootLength(path, style)));
}

std::string JoinPath(const std::string& dir, const std::string& name, TPathStyle style) {
    if (dir.empty()) return name;
    if (IsPathSeparator(dir.back(), style) || (style == TPathStyle::Windows && PathRootLength(dir, style) == 2 &&
                                               dir.size() == 2))  // "C:" + "x": relative to that drive
        return dir + name;
    // On Windows the separator the folder's path already uses last, so a
    // path stays written one way; '\' when it has none.
    char separator = '/';
    if (style == TPathStyle::Windows) {
        const std::size_t last = dir.find_last_of("/\\");
        separator = last == std::string::npos ? '\\' : dir[last];
    }
    return dir + separator + name;
}
