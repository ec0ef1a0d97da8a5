/*
 * Makes and removes the scratch folders the settings tests use, and reads and writes whole files
 * as raw bytes.
 */
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "velmora-settings-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates a folder with a unique name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Dir = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // Write permission is added back first, to the folder and everything under it except symlinks,
    // so that read-only entries can be removed. The error_code overloads keep the destructor from
    // throwing.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(Dir, ec))
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
}

std::vector<std::string> TTempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status makes a dangling link count as existing.
    return fs::exists(fs::symlink_status(path, ec));
}
