/*
 * Interns lines in a hash table whose slots hold record id + 1, 0 marking a free slot; records
 * keep each line's offset, length and low 32 hash bits.
 */
#include "engine/ULineTable.h"

#include <cstring>

namespace {
inline std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

constexpr std::uint64_t K0 = 0xa0761d6478bd642fULL, K1 = 0xe7037ed1a0b428dbULL, K2 = 0x8ebc6af09c88c6e3ULL;
}  // namespace

// Seeds with the length, mixes 16 bytes per step, then loads the last 0 to 15 bytes into two
// zero-padded words for a final mix.
std::uint64_t HashBytes(const char* p, std::size_t n) {
    std::uint64_t h = K0 ^ (static_cast<std::uint64_t>(n) * K1);
    while (n >= 16) {
        h = Mix(Load64(p) ^ K1, Load64(p + 8) ^ h);
        p += 16;
        n -= 16;
    }
    std::uint64_t a = 0, b = 0;
    if (n >= 8) {
        a = Load64(p);
        std::memcpy(&b, p + 8, n - 8);
    } else {
        std::memcpy(&a, p, n);
    }
    return Mix(a ^ K2, b ^ h ^ K1) ^ h;
}

void TLineTable::Clear(std::size_t expectedLines) {
    Records.ClearAndTrim(expectedLines);
    Slots.ClearAndTrim(2 * expectedLines);
    Mask = 0;
}

void TLineTable::Grow() {
    // Capacity doubles from 1024, a power of two for the mask; slots are zeroed and refilled from
    // stored hashes.
    std::size_t capacity = Slots.Size() ? Slots.Size() * 2 : 1024;
    Slots.Resize(0, 0);
    Slots.Resize(capacity, 0);
    Mask = capacity - 1;
    for (std::uint32_t id = 0; id < Records.Size(); ++id) {
        std::size_t i = Records[id].Hash & Mask;
        while (Slots[i] != 0) i = (i + 1) & Mask;
        Slots[i] = id + 1;
    }
}

std::uint32_t TLineTable::Intern(const char* text, std::uint64_t offset, std::uint64_t length,
                                 std::uint64_t hash) {
    // At most half full, so the probe ends at the line's slot or a free one, where a new record
    // goes.
    if (2 * (Records.Size() + 1) > Slots.Size()) Grow();
    const auto h = static_cast<std::uint32_t>(hash);
    const char* line = text + offset;
    std::size_t i = h & Mask;
    for (;; i = (i + 1) & Mask) {
        const std::uint32_t slot = Slots[i];
        if (slot == 0) break;
        const TRecord& r = Records[slot - 1];
        if (r.Hash == h && r.Length == length && std::memcmp(text + r.Offset, line, length) == 0)
            return slot - 1;
    }
    const auto id = static_cast<std::uint32_t>(Records.Size());
    Records.PushBack(TRecord{offset, length, h});
    Slots[i] = id + 1;
    return id;
}
