#pragma once
// A fresh temporary folder for one test, removed with everything in it (write
// permissions restored first, so a test may leave read-only files behind).
// By default the folder also becomes the current directory (the engine opens
// its memory files by bare name) until the object goes; such objects must be
// destroyed in the reverse order of their creation. Tests that name every
// file by its full path keep the current directory instead.
// Also: whole-file helpers, and the command-line parameters set for a scope.
#include <filesystem>
#include <string>
#include <vector>

class TTempDir {
public:
    enum class ECwd { Enter, Keep };

    explicit TTempDir(ECwd cwd = ECwd::Enter);
    // In a folder of its own kind (InMemory(): where syncing a file to the
    // disk costs nothing, for tests of many rewrites whose subject is not
    // the disk).
    enum class EWhere { Temp, InMemory };
    TTempDir(ECwd cwd, EWhere where);
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The folder itself, and the path of a name inside it.
    const std::string& Path() const { return Dir; }
    std::string Path(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    // Names in the folder, hidden ones included, sorted.
    std::vector<std::string> Names() const;

private:
    std::string Dir;
    std::filesystem::path OldCwd;  // empty when the current directory was kept
};

// Whole file as bytes ("" when missing), and whole-file replacement.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// True for anything at the path, a dangling link included.
bool Exists(const std::string& path);
// The permission bits of what is at the path (0 when nothing is there).
unsigned PermissionBits(const std::string& path);

// Takes every write permission of the file away (on Windows: sets its
// read-only attribute), and gives the owner's back.
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

// True when this process may write to a read-only file: the superuser (also
// under wine started by root, where the read-only attribute is the Unix
// permission bits, which do not bind root). Found by trying, once.
bool RunningAsRoot();

#ifdef _WIN32
// The file held open, for the life of the object, by a program that shares
// it with nobody (as some editors and backup tools do): every open of it by
// another fails. Made empty when missing.
class THeldFile {
public:
    explicit THeldFile(const std::string& path);
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    void* Handle;
};
#endif

// A path of the program's (UTF-8) as the standard library's, and back: the
// narrow strings of std::filesystem are not UTF-8 everywhere (Windows).
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

// Skips the rest of a test on Windows, saying why (the reason is printed
// with the skip and listed among the tests skipped there).
#ifdef _WIN32
#define VELMORA_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
#else
#define VELMORA_SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Sets the command-line parameters for the life of the object.
class TParamsScope {
public:
    explicit TParamsScope(std::vector<std::string> params);
    ~TParamsScope();
};
