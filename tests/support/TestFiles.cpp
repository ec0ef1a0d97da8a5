#include "support/TestFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Params.h"

namespace fs = std::filesystem;

TTempDir::TTempDir(ECwd cwd) : TTempDir(cwd, EWhere::Temp) {}

TTempDir::TTempDir(ECwd cwd, EWhere where) {
    std::error_code ec;
    const fs::path base = where == EWhere::InMemory && fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                                        : fs::temp_directory_path();
    std::string tmpl = (base / "velmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    Dir = tmpl;
    if (cwd == ECwd::Enter) {
        OldCwd = fs::current_path();
        fs::current_path(Dir);
    }
}

TTempDir::~TTempDir() {
    std::error_code ec;
    if (!OldCwd.empty()) fs::current_path(OldCwd, ec);
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(Dir, ec))
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
}

std::string TTempDir::Path(const std::string& name) const { return (fs::path(Dir) / name).string(); }

void TTempDir::Write(const std::string& name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }

std::string TTempDir::Read(const std::string& name) const { return ReadBytes(Path(name)); }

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
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

TParamsScope::TParamsScope(std::vector<std::string> params) { SetParams(std::move(params)); }
TParamsScope::~TParamsScope() { SetParams({}); }

unsigned PermissionBits(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
