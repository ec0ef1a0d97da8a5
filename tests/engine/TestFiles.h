#pragma once
// A temporary folder that the test works in (it becomes the current
// directory, since the engine opens its memory files by bare name) and the
// command-line parameters reset around each test.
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
