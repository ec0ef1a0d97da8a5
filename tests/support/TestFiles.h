#pragma once
// A fresh temporary folder that the test works in: it becomes the current
// directory (the engine opens its memory files by bare name) until the
// object goes, and is removed with everything in it. Objects must be
// destroyed in the reverse order of their creation. Also: the command-line
// parameters set for the life of a scope.
#include <filesystem>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::string Path(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path Dir, OldCwd;
};

// Sets the command-line parameters for the life of the object.
class TParamsScope {
public:
    explicit TParamsScope(std::vector<std::string> params);
    ~TParamsScope();
};
