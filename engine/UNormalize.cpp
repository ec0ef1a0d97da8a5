#include "engine/UNormalize.h"

#include <array>
#include <cstring>

namespace {
// What each byte does in the first step of the normalization.
enum : unsigned char { Keep = 0, Replace = 1, Spaced = 2 };

struct TByteTable {
    std::array<unsigned char, 256> Kind{};
    std::array<char, 256> Replacement{};
    TByteTable() {
        const auto set = [this](unsigned char b, char r) {
            Kind[b] = Replace;
            Replacement[b] = r;
        };
        set(0x8D, 'H');  // Cyrillic capital En
        set(0xE0, 'p');  // Cyrillic small er
        set(0x09, ' ');  // tab
        for (unsigned char c : {'!', ')', ',', '.', ':', ';', '?', ']', '}'}) Kind[c] = Spaced;
    }
};
const TByteTable Table;
}  // namespace

std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out) {
    // Step 1 (replacements, a space after each mark, the one space before it
    // dropped) can at most double the length.
    if (out.size() < 2 * size + 1) out.resize(2 * size + 1);
    char* const base = out.data();
    char* w = base;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        const unsigned char b = static_cast<unsigned char>(c);
        switch (Table.Kind[b]) {
        case Keep:
            *w++ = c;
            break;
        case Replace:
            *w++ = Table.Replacement[b];
            break;
        default:
            if (w != base && w[-1] == ' ') --w;
            w[0] = c;
            w[1] = ' ';
            w += 2;
            break;
        }
    }
    // Step 2: trim bytes <= 0x20 at both ends, then every run of spaces to one.
    const char* begin = base;
    const char* end = w;
    while (begin < end && static_cast<unsigned char>(*begin) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20) --end;
    char* o = base;
    bool lastSpace = false;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (c == ' ') {
            if (lastSpace) continue;
            lastSpace = true;
        } else {
            lastSpace = false;
        }
        *o++ = c;
    }
    return std::string_view(base, static_cast<std::size_t>(o - base));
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
