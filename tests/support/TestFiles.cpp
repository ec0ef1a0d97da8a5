/*
 * Gives each test a folder of its own under the system temporary directory or /dev/shm, optionally
 * entered as the current directory, and removes it with everything inside when the object goes.
 * Paths cross into std::filesystem through FsPath and come back through Utf8Path, so every helper
 * takes and returns UTF-8 strings. The whole-file reads and writes, the permission helpers and the
 * root check are built on those two conversions. TParamsScope sets the program's parameters for
 * its own lifetime, and on Windows THeldFile keeps a file open with no sharing.
 */
#include "support/TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Params.h"
#include "platform/Random.h"

namespace fs = std::filesystem;

// The bytes are copied one for one into char8_t with no re-encoding, so the narrow string is read
// as UTF-8.
fs::path FsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Path(const fs::path& path) {
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

TTempDir::TTempDir(ECwd cwd) : TTempDir(cwd, EWhere::Temp) {}

TTempDir::TTempDir(ECwd cwd, EWhere where) {
    std::error_code ec;
    // InMemory falls back to the temporary directory wherever /dev/shm is not a folder, Windows
    // included; the error code keeps that check from throwing.
    const fs::path base = where == EWhere::InMemory && fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                                        : fs::temp_directory_path();
    // A fresh name, made by this call alone (create_directory is false for
    // a folder that is there already).
    for (;;) {
        // The name carries a random number below 100000000 and is retried until it is new; any
        // error other than an existing name throws out of the constructor, since this overload has
        // no error code.
        const fs::path dir = base / ("velmora-test-" + std::to_string(SystemRandom64() % 100000000));
        if (fs::create_directory(dir)) {
            Dir = Utf8Path(dir);
            break;
        }
    }
    // OldCwd is set only here, and the destructor restores the current directory only when it is
    // set.
    if (cwd == ECwd::Enter) {
        OldCwd = fs::current_path();
        fs::current_path(FsPath(Dir));
    }
}

// The folder is left first, then owner permissions are added to it and to every entry so that
// remove_all can delete read-only files and enter closed folders. Links are skipped because
// permissions would follow them to their targets. Every call takes an error code, so the
// destructor never throws.
TTempDir::~TTempDir() {
    std::error_code ec;
    if (!OldCwd.empty()) fs::current_path(OldCwd, ec);
    fs::permissions(FsPath(Dir), fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(Dir), ec))
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FsPath(Dir), ec);
}

std::string TTempDir::Path(const std::string& name) const { return Utf8Path(FsPath(Dir) / FsPath(name)); }

void TTempDir::Write(const std::string& name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }

std::string TTempDir::Read(const std::string& name) const { return ReadBytes(Path(name)); }

std::vector<std::string> TTempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(Dir))) names.push_back(Utf8Path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This single check also covers a file that could not be opened, since writing to a closed
    // stream fails.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts; on error the status
    // is "none", which gives false.
    return fs::exists(fs::symlink_status(FsPath(path), ec));
}

TParamsScope::TParamsScope(std::vector<std::string> params) { SetParams(std::move(params)); }
TParamsScope::~TParamsScope() { SetParams({}); }

unsigned PermissionBits(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(FsPath(path), ec);
    // 07777 keeps the permission bits together with setuid, setgid and sticky.
    return ec || !fs::exists(st) ? 0 : static_cast<unsigned>(st.permissions()) & 07777;
}

void MakeReadOnly(const std::string& path) {
    fs::permissions(FsPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

void MakeWritable(const std::string& path) {
    std::error_code ec;
    fs::permissions(FsPath(path), fs::perms::owner_write, fs::perm_options::add, ec);
}

bool RunningAsRoot() {
    // Runs only on the first call. Opening a file that has had its write bits removed succeeds
    // only where those bits do not bind. Write permission is given back before the folder is
    // removed.
    static const bool root = [] {
        const TTempDir dir(TTempDir::ECwd::Keep);
        const std::string path = dir.Path("read-only");
        WriteBytes(path, "x");
        MakeReadOnly(path);
        const bool writable = static_cast<bool>(std::ofstream(FsPath(path), std::ios::app));
        MakeWritable(path);
        return writable;
    }();
    return root;
}

#ifdef _WIN32

// A share mode of 0 refuses every other open; OPEN_ALWAYS creates a missing file as an empty one.
THeldFile::THeldFile(const std::string& path)
    : Handle(::CreateFileW(FsPath(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (Handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
}

THeldFile::~THeldFile() { ::CloseHandle(Handle); }
#endif
