/*
 * Makes a uniquely named directory under the system temporary path, writes and reads whole files
 * in it as raw bytes, and removes the directory with everything in it when the object is
 * destroyed.
 */
#include "TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TTempDir::TTempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // An existing name makes create_directory return false, so another random name is tried;
        // after 100 failed tries the constructor throws.
        const auto candidate = base / ("velmora-perf-" + std::to_string(rd()) + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            Dir = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // The error code form keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(Dir, ignored);
}

void TTempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(name));
}

std::string TTempDir::Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
