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

// Sets the command-line parameters for the life of the object.
class TParamsScope {
public:
    explicit TParamsScope(std::vector<std::string> params);
    ~TParamsScope();
};
