#include "engine/reply/UFittingRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/measure/UNormalForm.h"
#include "platform/CodePages.h"

namespace {
// A byte of a word: a Latin or a Russian letter (CP866, small or capital,
// with the Latin look-alikes that normalization puts in Russian words).
bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
}

using TFoldStep = unsigned char __attribute__((vector_size(16)));
// 16 bytes folded at once in the compiler's portable vectors (SSE2, NEON).
// CP866: А..П 0x80..0x8F -> а..п 0xA0..0xAF; Р..Я 0x90..0x9F -> р..я
// 0xE0..0xEF; Ё 0xF0 and ё 0xF1 -> е 0xA5; Latin A..Z -> a..z.
inline TFoldStep FoldStep(TFoldStep c) {
    using V = TFoldStep;
    const V latin = static_cast<V>(static_cast<V>(c - 'A') < 26);    // A..Z
    const V first = static_cast<V>(static_cast<V>(c - 0x80) < 16);   // А..П
    const V second = static_cast<V>(static_cast<V>(c - 0x90) < 16);  // Р..Я
    const V yo = static_cast<V>(static_cast<V>(c - 0xF0) < 2);       // Ё, ё
    c = c + ((latin | first) & 0x20) + (second & 0x50);
    return (c & ~yo) | (yo & 0xA5);
}
}  // namespace

void FoldLettersInto(const char* text, std::size_t size, std::string& out) {
    out.resize(size);
    char* o = out.data();
    TFoldStep c;
    if (size == 0) return;
    if (size < 16) {
        // A short line: one step on a copy, no loop over its bytes.
        unsigned char bytes[16] = {};
        std::memcpy(bytes, text, size);
        std::memcpy(&c, bytes, 16);
        c = FoldStep(c);
        std::memcpy(o, &c, size);
        return;
    }
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        std::memcpy(&c, text + i, 16);
        c = FoldStep(c);
        std::memcpy(o + i, &c, 16);
    }
    if (i < size) {
        // The tail as the last 16 bytes, overlapping the step before (each
        // byte is folded from the text, so twice is as once).
        std::memcpy(&c, text + size - 16, 16);
        c = FoldStep(c);
        std::memcpy(o + size - 16, &c, 16);
    }
}

std::string FoldLetters(std::string_view text) {
    std::string out;
    FoldLettersInto(text.data(), text.size(), out);
    return out;
}

namespace {
// Constant-initialized: no start-up code.
TFittingParameters Parameters;
}  // namespace

const TFittingParameters& FittingParameters() { return Parameters; }
void SetFittingParameters(const TFittingParameters& parameters) { Parameters = parameters; }

std::string FittingForm(const std::string& phrase) {
    return NormalizePhrase(Parameters.FoldLetters ? FoldLetters(phrase) : phrase);
}

const std::vector<std::string>& NegationWords() {
    // Chosen from the judged conversations: the words that turn a phrase
    // about liking, wanting or knowing into its opposite. Words that only
    // begin with "не" ("невкусно", "ненавижу") carry their mood in
    // themselves and compare as any other word.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char* utf8 : {"не", "нет", "неа", "ни", "нельзя", "никогда", "ничего", "ничто", "ничем", "никто",
                                 "никого", "никому", "нигде", "никуда", "никак", "нисколько", "ничуть"})
            w.push_back(NormalizePhrase(Utf8ToCp866(utf8)));
        return w;
    }();
    return words;
}

namespace {
// Most words that begin with 'н' ("на", "но", "нам", "надо") are no
// negation word: their second byte (or their length) says so before the
// list is looked at. Every line of a memory is asked once, so this is on
// the way of the first reply.
struct TNegationShapes {
    std::array<bool, 256> Second{};  // a byte that follows 'н' in some negation word
    std::size_t Longest = 0;
};
const TNegationShapes& NegationShapes() {
    static const TNegationShapes shapes = [] {
        TNegationShapes s;
        for (const std::string& w : NegationWords()) {
            if (w.size() > 1) s.Second[static_cast<unsigned char>(w[1])] = true;
            s.Longest = std::max(s.Longest, w.size());
        }
        return s;
    }();
    return shapes;
}

// Whether the word that starts at p (a 'н' after a non-letter) is a
// negation word.
bool NegationWordAt(const char* p, const char* end) {
    const TNegationShapes& shapes = NegationShapes();
    if (p + 1 < end && IsWordByte(static_cast<unsigned char>(p[1])) && !shapes.Second[static_cast<unsigned char>(p[1])])
        return false;
    const char* q = p + 1;
    while (q < end && IsWordByte(static_cast<unsigned char>(*q))) ++q;
    const std::string_view word(p, static_cast<std::size_t>(q - p));
    if (word.size() > shapes.Longest) return false;
    for (const std::string& w : NegationWords())
        if (word == w) return true;
    return false;
}
}  // namespace

bool SaysNegation(std::string_view form) {
    // Every negation word begins with 'н' (0xAD). 16 bytes at a time, look
    // for an 'н' after a byte that is no letter (the start of a word); only
    // there is the word looked at. The byte before the text counts as a
    // blank. A text of up to 16 bytes is looked at as one step of a blank-
    // padded copy; a longer one's tail as its last 16 bytes (a word start
    // seen twice is the same word).
    const std::size_t n = form.size();
    if (n == 0) return false;
    char padded[33];
    const char* text = form.data();
    const char* end = text + n;
    std::size_t i = 1;
    if (n <= 16) {
        padded[0] = ' ';
        std::memcpy(padded + 1, text, n);
        std::memset(padded + 1 + n, ' ', sizeof padded - 1 - n);
        text = padded + 1;
        end = text + n;
        i = 0;
    } else if (static_cast<unsigned char>(text[0]) == 0xAD && NegationWordAt(text, end)) {
        return true;
    }
    using V = unsigned char __attribute__((vector_size(16)));
    const auto isWord = [](V c) {
        return static_cast<V>(static_cast<V>(c - 'a') < 26) | static_cast<V>(static_cast<V>(c - 'A') < 26) |
               static_cast<V>(static_cast<V>(c - 0x80) < 0x30) | static_cast<V>(static_cast<V>(c - 0xE0) < 0x12);
    };
    // The step at text + at; text[at - 1] is readable (the padding's blank
    // for the short text, the text itself otherwise).
    const auto step = [&](std::size_t at) {
        V c, before;
        std::memcpy(&c, text + at, 16);
        std::memcpy(&before, text + at - 1, 16);
        const V starts = static_cast<V>(c == 0xAD) & ~isWord(before);
        std::uint64_t half[2];
        std::memcpy(half, &starts, 16);
        // Only the bytes that start a word with 'н' (0xFF in starts, in
        // memory order: little-endian halves) are looked at.
        static_assert(std::endian::native == std::endian::little);
        for (std::size_t h = 0; h < 2; ++h)
            for (std::uint64_t bits = half[h]; bits != 0;) {
                const int low = __builtin_ctzll(bits) & ~7;
                bits &= ~(std::uint64_t{0xFF} << low);
                const char* p = text + at + 8 * h + static_cast<std::size_t>(low / 8);
                if (p < end && NegationWordAt(p, end)) return true;
            }
        return false;
    };
    if (n <= 16) return step(0);
    for (; i + 16 <= n; i += 16)
        if (step(i)) return true;
    return i < n && step(n - 16);
}

bool IsFloorBlock(std::string_view firstLine, std::size_t lineCount) {
    return lineCount == 2 && ShownLine(firstLine) == FloorMarker;
}

std::string_view ShownLine(std::string_view raw) {
    std::size_t b = 0, e = raw.size();
    while (b < e && static_cast<unsigned char>(raw[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 0x20) --e;
    return raw.substr(b, e - b);
}
