#include "engine/memory/UMemoryTools.h"

#include <algorithm>

#include <cstdio>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";

// The CP866 byte for a character, as typed text would get it.
char ToMemoryByte(char32_t u, TMemoryImportStats& stats) {
    const int dos = UnicodeToCp866(u);
    if (dos >= 0) return static_cast<char>(dos);
    const int win = UnicodeToCp1251(u);
    if (win >= 0) {
        // The same substitute the window's WinToDos makes for this
        // character when a person types it.
        const char standIn = WinToDos(std::string(1, static_cast<char>(win)))[0];
        if (standIn != '?') {
            ++stats.StandIns;
            return standIn;
        }
    }
    ++stats.Lost;
    return '?';
}

bool StartsWithBom(const std::string& s) { return s.compare(0, 3, kBom) == 0; }

bool IsRefusedControl(char32_t u) { return (u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F); }

[[noreturn]] void Refuse(long long line, const std::string& why) {
    throw EMemoryImportError("Line " + std::to_string(line) + ": " + why);
}

std::string HexCode(char32_t u) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
    return buf;
}

// UTF-16 text after its byte-order mark -> UTF-8. Refuses an odd byte count
// and unpaired surrogates, naming the line.
std::string Utf16ToUtf8(const std::string& s, std::size_t from, bool bigEndian) {
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    out.reserve(s.size());
    long long line = 1;
    char32_t previous = 0;
    std::size_t i = from;
    for (; i + 1 < s.size(); i += 2) {
        char32_t u = unit(i);
        if (previous == '\r' ? u != '\n' : previous == '\n') ++line;  // the line the unit is on
        previous = u;
        if (u >= 0xDC00 && u <= 0xDFFF) Refuse(line, "not valid UTF-16 (a lone low surrogate)");
        if (u >= 0xD800 && u <= 0xDBFF) {
            const char32_t low = i + 3 < s.size() ? unit(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) Refuse(line, "not valid UTF-16 (a lone high surrogate)");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, u);
    }
    if (i != s.size()) Refuse(line, "not valid UTF-16 (an odd number of bytes)");
    return out;
}

// True when the text reads like UTF-16 without a byte-order mark: in its
// first kilobytes one of the two byte positions is mostly 0x00 (Latin text)
// or 0x04 (Cyrillic text, U+0400..U+04FF), which UTF-8 text never is.
bool LooksLikeUtf16(const std::string& bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1};
    if (n < 4) return false;
    std::size_t high[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i) high[i % 2] += bytes[i] == '\0' || bytes[i] == '\x04';
    return std::max(high[0], high[1]) * 4 >= n;  // half the bytes of one position
}

// Refuses what the importer cannot take in UTF-8 text, naming the line.
void CheckUtf8(const std::string& utf8) {
    const bool utf16 = LooksLikeUtf16(utf8);
    long long line = 1;
    for (std::size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            ++i;
            if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            ++line;
            continue;
        }
        const char32_t u = DecodeUtf8(utf8, i);
        if (u == kMalformedUtf8) Refuse(line, "not UTF-8 text (save the file as UTF-8)");
        if (IsRefusedControl(u))
            Refuse(line, "the control character " + HexCode(u) + " cannot be in a memory file" +
                             (u == 0 || utf16 ? " (is the file UTF-16 without a byte-order mark?)" : ""));
    }
}

// A source as checked UTF-8 text without a byte-order mark.
std::string Utf8Source(const std::string& bytes) {
    std::string utf8;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        utf8 = Utf16ToUtf8(bytes, 2, bytes[0] == '\xFE');
    else
        utf8 = bytes.substr(StartsWithBom(bytes) ? 3 : 0);
    CheckUtf8(utf8);
    return utf8;
}

// Checked UTF-8 text -> CP866 memory bytes.
std::string ImportUtf8(const std::string& utf8, TMemoryImportStats& stats) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    bool lineOpen = false;  // characters written since the last break
    bool content = false;   // the open line holds a byte the engine reads as content
    bool inBlock = false;   // the last line ended was a content line
    const auto endLine = [&] {
        out += "\r\n";
        if (content) {
            ++stats.Lines;
            if (!inBlock) ++stats.Blocks;
        }
        inBlock = content;
        content = lineOpen = false;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one break; a lone CR or a lone LF is one break each.
            ++i;
            if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            endLine();
            continue;
        }
        const char b = ToMemoryByte(DecodeUtf8(utf8, i), stats);
        content = content || static_cast<unsigned char>(b) > 0x20;
        out += b;
        lineOpen = true;
    }
    if (lineOpen) endLine();
    return out;
}
}  // namespace

std::string ImportMemoryText(const std::string& utf8, TMemoryImportStats& stats) {
    stats = {};
    return ImportUtf8(Utf8Source(utf8), stats);
}

std::string ImportSummary(const TMemoryImportStats& stats, const std::string& outFile) {
    std::string s = outFile + ": " + std::to_string(stats.Blocks) + " blocks, " + std::to_string(stats.Lines) +
                    " lines; " + std::to_string(stats.StandIns) + " characters given ASCII stand-ins\n";
    if (stats.Lost > 0)
        s += "warning: " + std::to_string(stats.Lost) + " characters have no CP866 form and became \"?\"\n";
    return s;
}

std::string ImportMemoryText(const std::string& utf8) {
    TMemoryImportStats ignored;
    return ImportMemoryText(utf8, ignored);
}

std::string ExportMemoryText(const std::string& cp866) {
    std::string lines;
    lines.reserve(cp866.size());
    for (std::size_t i = 0; i < cp866.size(); ++i) {
        const char c = cp866[i];
        if (c == '\r') {
            if (i + 1 < cp866.size() && cp866[i + 1] == '\n') ++i;
            lines += '\n';
        } else {
            lines += c;
        }
    }
    // Only the line breaks were touched; every other byte is one character.
    return Cp866ToUtf8(lines);
}

std::string JoinMemorySources(const std::vector<std::string>& utf8Sources) {
    std::string out;
    for (std::size_t k = 0; k < utf8Sources.size(); ++k) {
        const std::string& src = utf8Sources[k];
        const std::size_t from = StartsWithBom(src) ? 3 : 0;
        if (from >= src.size()) continue;  // an empty source adds nothing
        if (!out.empty()) out += '\n';     // the empty line between sources
        out.append(src, from, std::string::npos);
        // A lone CR at the end becomes CR LF: still one break, never two.
        if (out.back() != '\n') out += '\n';
    }
    return out;
}

TMemoryImportStats ImportMemory(const std::vector<std::string>& inFiles, const std::string& outFile) {
    std::vector<std::string> sources;
    for (const std::string& in : inFiles) {
        try {
            sources.push_back(Utf8Source(ReadWholeFile(in)));
        } catch (const EMemoryImportError& e) {
            throw EMemoryImportError(in + ": " + e.what());
        }
    }
    TMemoryImportStats stats;
    const std::string bytes = ImportUtf8(sources.size() == 1 ? sources[0] : JoinMemorySources(sources), stats);
    ReplaceFile(outFile, bytes);
    return stats;
}

TMemoryImportStats ImportMemory(const std::string& inFile, const std::string& outFile) {
    return ImportMemory(std::vector<std::string>{inFile}, outFile);
}

void ExportMemory(const std::string& inFile, const std::string& outFile) {
    ReplaceFile(outFile, ExportMemoryText(ReadWholeFile(inFile)));
}

std::string RepairMemoryText(const std::string& cp866, TMemoryRepairStats& stats) {
    stats = {};
    std::string out;
    out.reserve(cp866.size());
    for (std::size_t i = 0; i < cp866.size();) {
        if (cp866[i] != '\0') {
            out += cp866[i++];
            continue;
        }
        ++stats.Runs;
        while (i < cp866.size() && cp866[i] == '\0') {
            ++stats.NulBytes;
            ++i;
        }
        out += "\r\n";
    }
    return out;
}

TMemoryRepairStats RepairMemory(const std::string& inFile, const std::string& outFile) {
    TMemoryRepairStats stats;
    // A running copy may append to the file meanwhile: it waits until the
    // mended file is in place, and nothing it appends is lost.
    const TFileLock lock(outFile);
    const std::string repaired = RepairMemoryText(ReadWholeFile(inFile), stats);
    ReplaceFile(outFile, repaired);
    return stats;
}
