/*
 * Interns the lines of one text buffer: each distinct byte string gets an id indexing Records,
 * found through an open-addressed table whose slots hold a line's hash and id + 1, with 0 for
 * empty. HashBytes makes the keyed 32-bit hash that callers pass in; InternAll batches lookups
 * behind prefetches. Seal closes the current records to lookups, so later lines are matched only
 * against each other, and Rehash rebuilds the slots from the records after Sealed only.
 */
#include "engine/memory/ULineTable.h"

#include <cstring>

#include "platform/Random.h"

namespace {
inline std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The full 128-bit product is folded to 64 bits by xoring its halves, so the high half is kept.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline void Prefetch(const void* p) { __builtin_prefetch(p); }
}  // namespace

// Each word of the key comes from SystemRandom64, so hash values differ between keys.
THashKey THashKey::Random() {
    THashKey key{};
    for (std::uint64_t& w : key.Words) w = SystemRandom64();
    return key;
}

std::uint32_t HashBytes(const char* p, std::size_t n, const THashKey& key) {
    // Sixteen bytes per step in two independent lanes of 32 bytes; the last
    // bytes are read as words that may overlap bytes already read (no
    // byte-wise loop, no call), so the length is mixed in at the end.
    const std::uint64_t* k = key.Words;
    const char* const begin = p;
    const std::size_t length = n;
    std::uint64_t h = k[0], g = k[1];
    // With 40 bytes one step takes bytes 0 to 31, 8 remain, and the tail reads bytes 24 to 39,
    // overlapping the step.
    while (n > 32) {
        h = Mix(Load64(p) ^ k[2], Load64(p + 8) ^ h);
        g = Mix(Load64(p + 16) ^ k[3], Load64(p + 24) ^ g);
        p += 32;
        n -= 32;
    }
    // 17 to 32 bytes left take one more 16-byte block into h before the tail words.
    if (n > 16) h = Mix(Load64(p) ^ k[2], Load64(p + 8) ^ h);
    std::uint64_t a, b;
    if (length >= 16) {
        a = Load64(begin + length - 16);
        b = Load64(begin + length - 8);
    } else if (length >= 8) {
        a = Load64(begin);
        b = Load64(begin + length - 8);
    } else if (length >= 4) {
        std::uint32_t x, y;
        std::memcpy(&x, begin, 4);
        std::memcpy(&y, begin + length - 4, 4);
        a = x;
        b = y;
    } else {
        // Under 4 bytes, the first, middle and last bytes are packed, so "abc" gives 'a' | 'b' <<
        // 8 | 'c' << 16; length 0 gives a = b = 0.
        a = length ? (static_cast<unsigned char>(begin[0]) | (static_cast<unsigned char>(begin[length / 2]) << 8) |
                      (static_cast<unsigned char>(begin[length - 1]) << 16))
                   : 0;
        b = 0;
    }
    // Overlapping reads alone could give lines of different lengths the same words, so the length
    // is mixed in here.
    const std::uint64_t r = Mix(Mix(a ^ k[3], b ^ h ^ g) ^ k[0], length ^ k[1]);
    return static_cast<std::uint32_t>(r ^ (r >> 32));
}

namespace {
// The lookup table holds at most three lines per four slots: 8 bytes a slot
// make it the largest thing held while a file is split (a half-full table
// took as much as the lines' records twice over), while a run of probes
// stays within a cache line or two (each slot carries its line's hash).
bool Crowded(std::size_t lines, std::size_t slots) { return 4 * lines > 3 * slots; }
}  // namespace

void TLineTable::Clear(std::size_t expectedLines) {
    Records.ClearAndTrim(expectedLines);
    Slots.ClearAndTrim(2 * expectedLines);
    Mask = 0;
    Sealed = 0;
    LongLengths.clear();
}

// After Seal the slots index nothing, so a line interned later gets a new id even when it equals a
// sealed one; sealed records keep their ids.
void TLineTable::Seal() {
    Sealed = Records.Size();
    Slots.ClearAndTrim(0);
    Mask = 0;
}

void TLineTable::Rehash(std::size_t capacity) {
    // Resizing to 0 first resets every slot to empty; records from Sealed on are reinserted
    // without comparison, as they are already distinct, and capacity must be a power of two for
    // the mask.
    Slots.Resize(0, TSlot{0, 0});
    Slots.Resize(capacity, TSlot{0, 0});
    Mask = capacity - 1;
    for (auto id = static_cast<std::uint32_t>(Sealed); id < Records.Size(); ++id) {
        std::size_t i = Records[id].Hash & Mask;
        while (Slots[i].Id != 0) i = (i + 1) & Mask;
        Slots[i] = TSlot{Records[id].Hash, id + 1};
    }
}

void TLineTable::Reserve(std::size_t lines) {
    const std::size_t want = Records.Size() + lines;
    Records.Reserve(want);
    std::size_t capacity = Slots.Size() ? Slots.Size() : 1024;
    while (Crowded(want - Sealed, capacity)) capacity *= 2;
    if (capacity != Slots.Size()) Rehash(capacity);
}

std::uint32_t TLineTable::Intern(const char* text, std::uint64_t offset, std::uint64_t length,
                                 std::uint32_t hash) {
    // Checked for the line about to be added, before probing, so an empty slot remains and the
    // probe loop ends.
    if (Crowded(Records.Size() - Sealed + 1, Slots.Size())) Rehash(Slots.Size() ? 2 * Slots.Size() : 1024);
    const char* line = text + offset;
    std::size_t i = hash & Mask;
    for (;; i = (i + 1) & Mask) {
        const TSlot slot = Slots[i];
        // An empty slot ends the search, and i is then where a new line goes.
        if (slot.Id == 0) break;
        // Comparing stored hashes first avoids reading a record for most other lines in the probe
        // run.
        if (slot.Hash != hash) continue;
        const TRecord& r = Records[slot.Id - 1];
        if (RecordLength(r, slot.Id - 1) == length && std::memcmp(text + r.Offset, line, length) == 0)
            return slot.Id - 1;
    }
    const auto id = static_cast<std::uint32_t>(Records.Size());
    // A length of LongLine or more is stored as LongLine in the record, with the true length kept
    // by id in LongLengths.
    if (length >= LongLine) LongLengths.emplace(id, length);
    Records.PushBack(TRecord{offset, length < LongLine ? static_cast<std::uint32_t>(length) : LongLine, hash});
    Slots[i] = TSlot{hash, id + 1};
    return id;
}

void TLineTable::InternAll(const char* text, TLine* lines, std::size_t count) {
    constexpr std::size_t Batch = 32;
    for (std::size_t base = 0; base < count; base += Batch) {
        const std::size_t n = count - base < Batch ? count - base : Batch;
        TLine* b = lines + base;
        // Three passes per batch of 32 prefetch each line's home slot, then the record a
        // hash-matching home slot names, then that record's text, so a batch's memory loads
        // overlap before the dependent Intern calls. Prefetches are hints and change no result;
        // they are skipped while Mask is 0.
        if (Mask != 0) {
            for (std::size_t j = 0; j < n; ++j) Prefetch(&Slots[b[j].Hash & Mask]);
            for (std::size_t j = 0; j < n; ++j) {
                const TSlot slot = Slots[b[j].Hash & Mask];
                if (slot.Id != 0 && slot.Hash == b[j].Hash) Prefetch(&Records[slot.Id - 1]);
            }
            for (std::size_t j = 0; j < n; ++j) {
                const TSlot slot = Slots[b[j].Hash & Mask];
                if (slot.Id != 0 && slot.Hash == b[j].Hash) Prefetch(text + Records[slot.Id - 1].Offset);
            }
        }
        for (std::size_t j = 0; j < n; ++j) b[j].Id = Intern(text, b[j].Offset, b[j].Length, b[j].Hash);
    }
}
