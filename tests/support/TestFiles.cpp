#include "support/TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Params.h"

TTempDir::TTempDir() : OldCwd(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    Dir = tmpl;
    std::filesystem::current_path(Dir);
}

TTempDir::~TTempDir() {
    std::filesystem::current_path(OldCwd);
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

std::string TTempDir::Path(const std::string& name) const { return (Dir / name).string(); }

void TTempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream f(Path(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + Path(name));
}

std::string TTempDir::Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TParamsScope::TParamsScope(std::vector<std::string> params) { SetParams(std::move(params)); }
TParamsScope::~TParamsScope() { SetParams({}); }
