#include "engine/UNormalize.h"

#include <array>
#include <cstring>

namespace {
// How the normalization treats each byte.
enum : unsigned char { Plain = 0, Blank = 1, Mark = 2 };

struct TByteTable {
    std::array<unsigned char, 256> Kind{};
    std::array<char, 256> Byte{};  // the byte after replacement
    TByteTable() {
        for (int b = 0; b < 256; ++b) Byte[static_cast<std::size_t>(b)] = static_cast<char>(b);
        Byte[0x8D] = 'H';  // Cyrillic capital En
        Byte[0xE0] = 'p';  // Cyrillic small er
        Byte[0x09] = ' ';  // tab
        Kind[0x09] = Blank;
        Kind[' '] = Blank;
        for (unsigned char c : {'!', ')', ',', '.', ':', ';', '?', ']', '}'}) Kind[c] = Mark;
    }
};
const TByteTable Table;
}  // namespace

std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out) {
    // One pass does what the plain form does in three (replace and space the
    // marks; trim; shrink runs of spaces): spaces are held back as a count
    // and written, as one, only before the next byte that is kept. A mark
    // takes back one held space (the one directly before it) and holds the
    // space it adds after itself. Bytes <= 0x20 at the start are skipped;
    // the end is cut after the last byte > 0x20.
    if (out.size() < 2 * size + 2) out.resize(2 * size + 2);
    char* const base = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
    while (p < end && static_cast<unsigned char>(Table.Byte[*p]) <= 0x20) ++p;
    std::size_t o = 0, last = 0, held = 0;
    for (; p < end; ++p) {
        const unsigned char b = *p;
        const char c = Table.Byte[b];
        if (Table.Kind[b] == Mark) {
            if (held >= 2) base[o++] = ' ';
            base[o++] = c;
            last = o;
            held = 1;
            continue;
        }
        // Branch-free: spaces come every few bytes, too irregular to predict.
        const std::size_t kept = c != ' ';
        base[o] = ' ';
        o += kept & static_cast<std::size_t>(held != 0);
        base[o] = c;
        o += kept;
        const std::size_t visible = 0 - static_cast<std::size_t>(static_cast<unsigned char>(c) > 0x20);
        last += (o - last) & visible;
        held = (held + 1) & (kept - 1);
    }
    return std::string_view(base, last);
}
std::string_view NormalizeTwiceInto(const char* text, std::size_t size, std::string& out,
                                    std::string& scratch) {
    const std::string_view once = NormalizeInto(text, size, scratch);
    return NormalizeInto(once.data(), once.size(), out);
}

bool NormalizesToEmpty(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) > 0x20) return false;
    return true;
}
