#pragma once
// A fresh folder under the system's temporary folder, removed with all its
// content (write permissions restored first) when the object goes.
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return Dir; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return Dir + "/" + name; }
    // Names in the folder, hidden ones included, sorted.
    std::vector<std::string> Names() const;

private:
    std::string Dir;
};

// Whole file as bytes ("" when missing), and whole-file replacement.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
