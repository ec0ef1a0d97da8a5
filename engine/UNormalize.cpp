#include "engine/UNormalize.h"
#include "engine/UNormalizeForms.h"

#include "engine/UBrain.h"

#include <array>
#include <cstring>

namespace {
// How the normalization treats each byte.
enum : unsigned char { Plain = 0, Blank = 1, Mark = 2 };

struct TByteTable {
    std::array<unsigned char, 256> Kind{};
    std::array<char, 256> Byte{};  // the byte after replacement
    // BadPair[a][b]: bytes of kinds a, b side by side (after replacement)
    // mean the normalization would change the text: a space before a
    // space or a mark, or a mark before anything but a space or a mark.
    unsigned char BadPair[3][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}};
    TByteTable() {
        for (int b = 0; b < 256; ++b) Byte[static_cast<std::size_t>(b)] = static_cast<char>(b);
        for (std::size_t k = 0; k < ReplacedChars.size(); ++k)
            Byte[static_cast<unsigned char>(ReplacedChars[k])] = ReplacementChars[k];
        // A blank is a byte that is a space once replaced (the tab).
        for (int b = 0; b < 256; ++b)
            if (Byte[static_cast<std::size_t>(b)] == ' ') Kind[static_cast<std::size_t>(b)] = Blank;
        for (char c : SpacedPunctuation) Kind[static_cast<unsigned char>(c)] = Mark;
    }
};
const TByteTable Table;

// The common case, checked and done in one branch-free pass: once the three
// bytes are replaced, the text needs nothing else (its ends are bytes
// > 0x20, no space stands before a space or a mark, every mark is followed
// by a space or a mark). Writes the replaced bytes to out and returns
// whether that is the normalized form.
bool NormalizeSimplePlain(const unsigned char* p, std::size_t size, char* out) {
    if (size == 0) return true;
    unsigned char bad = 0;
    unsigned char prev = Table.Kind[p[0]];
    out[0] = Table.Byte[p[0]];
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char kind = Table.Kind[p[i]];
        out[i] = Table.Byte[p[i]];
        bad |= Table.BadPair[prev][kind];
        prev = kind;
    }
    return !bad && static_cast<unsigned char>(out[0]) > 0x20 && static_cast<unsigned char>(out[size - 1]) > 0x20;
}

// The general case. fixpoint is set to false when the result may change
// under a second normalization: that happens only where a space was kept
// in front of a mark (two or more blanks stood before it).
std::size_t NormalizeGeneral(const unsigned char* p, std::size_t size, char* base, bool& fixpoint) {
    // One pass does what the plain form does in three (replace and space the
    // marks; trim; shrink runs of spaces): spaces are held back as a count
    // and written, as one, only before the next byte that is kept. A mark
    // takes back one held space (the one directly before it) and holds the
    // space it adds after itself. Bytes <= 0x20 at the start are skipped;
    // the end is cut after the last byte > 0x20.
    const auto* const end = p + size;
    while (p < end && static_cast<unsigned char>(Table.Byte[*p]) <= 0x20) ++p;
    std::size_t o = 0, last = 0, held = 0;
    fixpoint = true;
    for (; p < end; ++p) {
        const unsigned char b = *p;
        const char c = Table.Byte[b];
        if (Table.Kind[b] == Mark) {
            if (held >= 2) {
                base[o++] = ' ';
                fixpoint = false;
            }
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
    return last;
}

}  // namespace

std::size_t NormalizePlain(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    if (NormalizeSimplePlain(p, size, out)) {
        fixpoint = true;
        return size;
    }
    return NormalizeGeneral(p, size, out, fixpoint);
}

bool NormalizeAvx512Usable() {
#ifdef VELMORA_AVX512_NORMALIZE
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

#ifndef VELMORA_AVX512_NORMALIZE
// Built without the vector form: never usable, so never called; it only
// keeps the name defined for code that asks NormalizeAvx512Usable() first.
std::size_t NormalizeAvx512(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    return NormalizePlain(p, size, out, fixpoint);
}
#endif

namespace {
using TNormalize = std::size_t (*)(const unsigned char*, std::size_t, char*, bool&);

TNormalize ChooseNormalize() {
#ifdef VELMORA_AVX512_NORMALIZE
    if (NormalizeAvx512Usable()) return NormalizeAvx512;
#endif
    return NormalizePlain;
}

const TNormalize NormalizeBest = ChooseNormalize();

std::string_view Normalize(const char* text, std::size_t size, std::string& out, bool& fixpoint) {
    // The result can at most double the length; the vector form writes
    // whole 64-byte blocks past its end.
    if (out.size() < 2 * size + 64) out.resize(2 * size + 64);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return std::string_view(out.data(), NormalizeBest(p, size, out.data(), fixpoint));
}
}  // namespace

std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out) {
    bool fixpoint;
    return Normalize(text, size, out, fixpoint);
}

std::string_view NormalizeTwiceInto(const char* text, std::size_t size, std::string& out,
                                    std::string& scratch) {
    bool fixpoint;
    const std::string_view once = Normalize(text, size, scratch, fixpoint);
    if (fixpoint) return once;
    return Normalize(once.data(), once.size(), out, fixpoint);
}
