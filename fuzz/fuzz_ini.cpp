// The settings file: any file reads without harm; a write either is refused
// (std::invalid_argument) or reads back as written, and changes no byte of
// any other line.
//
// Input: file bytes 0xFF section 0xFF key 0xFF value.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "FuzzInput.h"
#include "platform/IniFile.h"

namespace {
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A value as a read gives it back: without blanks around it and without one
// pair of enclosing quotes.
std::string AsRead(const std::string& v) {
    std::size_t b = 0, e = v.size();
    while (b < e && IsBlank(v[b])) ++b;
    while (e > b && IsBlank(v[e - 1])) --e;
    if (e - b >= 2 && (v[b] == '"' || v[b] == '\'') && v[e - 1] == v[b]) ++b, --e;
    return v.substr(b, e - b);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = SplitInput(data, size, 4);
    const std::string path = FuzzFolder() + "/fuzz.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << parts[0];
    TIniFile ini(path);
    const std::string& section = parts[1];
    const std::string& key = parts[2];
    const std::string& value = parts[3];
    (void)ini.ReadSection(section);
    (void)ini.ReadString(section, key, "");
    try {
        ini.WriteString(section, key, value);
    } catch (const std::invalid_argument&) {
        if (Read(path) != parts[0]) std::abort();  // a refused write changes nothing
        return 0;
    }
    if (ini.ReadString(section, key, "\x01missing") != AsRead(value)) std::abort();
    // Every other line keeps its bytes: what the write took away lies
    // within one line.
    const std::string after = Read(path);
    const std::string& before = parts[0];
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (before.substr(prefix, before.size() - prefix - suffix).find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
