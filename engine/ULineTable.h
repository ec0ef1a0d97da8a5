#pragma once
// The distinct lines of a memory file: every line whose bytes were seen
// before gets the same id, so that each distinct line is normalized and
// compared once per reply however often it was taught. Lines are kept as
// offsets into the file's text, which must outlive the table and keep the
// bytes of every line interned so far.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/UPageBuffer.h"

// 64-bit hash of a byte string (not for security).
std::uint64_t HashBytes(const char* p, std::size_t n);

class TLineTable {
public:
    // The id of text[offset, offset + length), a new one (the next number)
    // when those bytes were not interned before.
    std::uint32_t Intern(const char* text, std::uint64_t offset, std::uint64_t length, std::uint64_t hash);

    std::size_t Count() const { return Records.Size(); }
    std::uint64_t Offset(std::uint32_t id) const { return Records[id].Offset; }
    std::uint64_t Length(std::uint32_t id) const { return Records[id].Length; }

    // Forgets every line (the text changed under it).
    void Clear(std::size_t expectedLines);

private:
    struct TRecord {
        std::uint64_t Offset;
        std::uint64_t Length;
        std::uint32_t Hash;  // low 32 bits of the line's hash
    };
    void Grow();

    TPageArray<TRecord> Records;
    TPageArray<std::uint32_t> Slots;  // 0: free; else id + 1
    std::size_t Mask = 0;
};
