#include "engine/UHelper.h"

#include <array>

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Params.h"

namespace {
// Upper-cases only a..z, so every other byte, non-ASCII letters included, must match exactly.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return s;
}

// One-byte stand-in for a character the target page lacks.
char StandIn(char32_t u) {
    switch (u) {
    case 0x00AB: case 0x00BB: case 0x201A: case 0x201E: case 0x2018: case 0x2019:
    case 0x201C: case 0x201D: case 0x2039: case 0x203A:
        return '"';
    case 0x2013: case 0x2014: case 0x00AD:
        return '-';
    case 0x2026: case 0x2219:
        return '.';
    default:
        break;
    }
    if (u >= 0x2500 && u < 0x2580) {
        // Box drawing: horizontal lines, vertical lines, everything else a joint.
        switch (u) {
        case 0x2500: case 0x2550: return '-';
        case 0x2502: case 0x2551: return '|';
        default: return '+';
        }
    }
    if ((u >= 0x2580 && u < 0x25A0) || u == 0x25A0) return '#';  // blocks and shades
    return '?';
}

using TTable = std::array<char, 256>;

// The letters from their tables, the rest through the two code pages.
TTable MakeTable(char32_t (*from)(unsigned char), int (*to)(char32_t), std::string_view fromLetters,
                 std::string_view toLetters) {
    TTable t{};
    for (int b = 0; b < 256; ++b) {
        const char32_t u = from(static_cast<unsigned char>(b));
        const int mapped = to(u);
        t[static_cast<std::size_t>(b)] = mapped >= 0 ? static_cast<char>(mapped) : StandIn(u);
    }
    // Runs after the code-page pass so the paired letters override it; toLetters must be at least
    // as long as fromLetters.
    for (std::size_t k = 0; k < fromLetters.size(); ++k)
        t[static_cast<unsigned char>(fromLetters[k])] = toLetters[k];
    return t;
}

std::string Translate(const std::string& text, const TTable& t) {
    std::string out(text);
    for (char& c : out) c = t[static_cast<unsigned char>(c)];
    return out;
}
}  // namespace

// Parameter 0 is never compared: the loop runs from 1 through ParamCount.
bool HasParam(const std::string& text) {
    const std::string wanted = UpperAscii(text);
    for (int i = 1; i <= ParamCount(); ++i)
        if (UpperAscii(ParamStr(i)) == wanted) return true;
    return false;
}

std::uint64_t AppendToFile(const std::string& fileName, const std::string& text) {
    return AppendBytes(fileName, text);
}

std::string DosToWin(const std::string& text) {
    static const TTable table = MakeTable(Cp866ToUnicode, UnicodeToCp1251, DosLetters, WinLetters);
    return Translate(text, table);
}

std::string WinToDos(const std::string& text) {
    static const TTable table = MakeTable(Cp1251ToUnicode, UnicodeToCp866, WinLetters, DosLetters);
    return Translate(text, table);
}

bool IsExitPhrase(const std::string& phrase) {
    // An empty phrase counts as an exit; only A..Z are lowered before the whole-word tests and the
    // bracket search.
    if (phrase.empty()) return true;
    std::string lower(phrase);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return lower == "bye" || lower == "exit" || lower == "abort" ||
           lower.find("[exit]") != std::string::npos;
}
