#include "engine/reply/UFittingRules.h"

#include <array>
#include <string_view>

#include "engine/measure/UNormalForm.h"
#include "platform/CodePages.h"

namespace {
// CP866: А..П 0x80..0x8F -> а..п 0xA0..0xAF; Р..Я 0x90..0x9F -> р..я
// 0xE0..0xEF; Ё 0xF0 and ё 0xF1 -> е 0xA5; Latin A..Z -> a..z.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0x80; b <= 0x8F; ++b) t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0x90; b <= 0x9F; ++b) t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b + 0x50);
    t[0xF0] = t[0xF1] = 0xA5;
    return t;
}
constexpr std::array<unsigned char, 256> FoldTable = MakeFoldTable();

// A byte of a word: a Latin or a Russian letter (CP866, small or capital,
// with the Latin look-alikes that normalization puts in Russian words).
bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
}
}  // namespace

void FoldLettersInto(const char* text, std::size_t size, std::string& out) {
    out.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(FoldTable[static_cast<unsigned char>(text[i])]);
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

bool SaysNegation(std::string_view form) {
    const std::vector<std::string>& words = NegationWords();
    std::size_t i = 0;
    const std::size_t n = form.size();
    while (i < n) {
        while (i < n && !IsWordByte(static_cast<unsigned char>(form[i]))) ++i;
        std::size_t j = i;
        while (j < n && IsWordByte(static_cast<unsigned char>(form[j]))) ++j;
        // Every negation word begins with 'н' (0xAD) and is short.
        if (j > i && static_cast<unsigned char>(form[i]) == 0xAD && j - i <= 9) {
            const std::string_view word = form.substr(i, j - i);
            for (const std::string& w : words)
                if (word == w) return true;
        }
        i = j;
    }
    return false;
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
