#pragma once
// Splitting one fuzzer input into the parts a target needs: parts are
// separated by the byte 0xFF, which none of the program's text formats
// gives a meaning of its own in the places these targets put it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t parts) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && out.size() < parts) out.emplace_back();
        else out.back() += static_cast<char>(data[i]);
    }
    out.resize(parts);
    return out;
}

// A folder of its own for the files one fuzzing process writes.
std::string FuzzFolder();
