#pragma once
// The distinct lines of a memory file: every line whose bytes were seen
// before gets the same id, so that each distinct line is normalized and
// compared once per reply however often it was taught. Lines are kept as
// offsets into the file's text, which must outlive the table and keep the
// bytes of every line interned so far.
//
// Seal lets the lookup table go (11 to 21 bytes per line, more than the
// lines' records) once a file is split: lines interned after it get ids of
// their own and share them only among themselves. Ids stay a line's name
// either way; only how often an equal line is measured differs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/memory/UPageBuffer.h"

// The secret of the line hash. Memory files come from outside: with a
// fixed hash, lines could be written to share hash bits and make every
// table lookup walk a long run of slots. Keyed with random bits no file can
// be made for, the hash spreads any set of lines like random ones, so
// interning stays linear in expectation.
struct THashKey {
    std::uint64_t Words[4];
    // A fresh key from the system's random source.
    static THashKey Random();
};

// 32-bit keyed hash of a byte string: multiply-and-fold steps over 16-byte
// words, every step mixing in the key (seed-independent collisions, as in
// plain multiply-xorshift hashes, need the key). Not a cryptographic MAC.
std::uint32_t HashBytes(const char* p, std::size_t n, const THashKey& key);

class TLineTable {
public:
    // The id of text[offset, offset + length), whose hash is given: a new
    // one (the next number) when those bytes were not interned before.
    std::uint32_t Intern(const char* text, std::uint64_t offset, std::uint64_t length, std::uint32_t hash);

    // Interns lines in order, loading the memory each will touch ahead of
    // time (the table and the text are far larger than the caches): the
    // same ids as calling Intern for each in turn.
    struct TLine {
        std::uint64_t Offset, Length;
        std::uint32_t Hash;
        std::uint32_t Id;  // out
    };
    void InternAll(const char* text, TLine* lines, std::size_t count);

    std::size_t Count() const { return Records.Size(); }
    std::uint64_t Offset(std::uint32_t id) const { return Records[id].Offset; }
    std::uint64_t Length(std::uint32_t id) const {
        const std::uint32_t length = Records[id].Length;
        return length != LongLine ? length : LongLengths.at(id);
    }
    std::uint32_t Hash(std::uint32_t id) const { return Records[id].Hash; }

    // Forgets every line; keeps memory for about expectedLines.
    void Clear(std::size_t expectedLines);
    // Makes room for lines more lines without growing on the way.
    void Reserve(std::size_t lines);
    // Lines interned from now on are not looked up among those interned so
    // far; the lookup table is given back.
    void Seal();

private:
    // Sixteen bytes a line; a line of 4 GB or more (never typed, but a
    // file may hold one) keeps its length beside the records.
    struct TRecord {
        std::uint64_t Offset;
        std::uint32_t Length;  // LongLine: in LongLengths
        std::uint32_t Hash;
    };
    static constexpr std::uint32_t LongLine = ~std::uint32_t{0};
    std::uint64_t RecordLength(const TRecord& r, std::uint32_t id) const {
        return r.Length != LongLine ? r.Length : LongLengths.at(id);
    }
    struct TSlot {
        std::uint32_t Hash;
        std::uint32_t Id;  // 0: free; else id + 1
    };
    void Rehash(std::size_t capacity);

    TPageArray<TRecord> Records;
    TPageArray<TSlot> Slots;
    std::size_t Mask = 0;
    std::size_t Sealed = 0;  // records below this are not in Slots
    std::unordered_map<std::uint32_t, std::uint64_t> LongLengths;
};
