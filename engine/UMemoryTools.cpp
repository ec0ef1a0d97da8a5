#include "engine/UMemoryTools.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";

// The CP866 byte for a character, as typed text would get it.
char ToMemoryByte(char32_t u, TMemoryImportStats& stats) {
    if (u != kMalformedUtf8) {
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
    }
    ++stats.Lost;
    return '?';
}

bool StartsWithBom(const std::string& s) { return s.compare(0, 3, kBom) == 0; }
}  // namespace

std::string ImportMemoryText(const std::string& utf8, TMemoryImportStats& stats) {
    stats = {};
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    std::size_t i = 0;
    if (StartsWithBom(utf8)) i = 3;
    bool lineOpen = false;  // characters written since the last break
    while (i < utf8.size()) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one break; a lone CR or a lone LF is one break each.
            ++i;
            if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            out += "\r\n";
            lineOpen = false;
            continue;
        }
        out += ToMemoryByte(DecodeUtf8(utf8, i), stats);
        lineOpen = true;
    }
    if (lineOpen) out += "\r\n";
    return out;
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

void WriteWholeFileAtomically(const std::string& fileName, const std::string& bytes) {
    const std::string temp = fileName + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw EFOpenError(fileName);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), fileName.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        throw EFWriteError(fileName);
    }
}

TMemoryImportStats ImportMemory(const std::string& inFile, const std::string& outFile) {
    TMemoryImportStats stats;
    const std::string bytes = ImportMemoryText(ReadWholeFile(inFile), stats);
    WriteWholeFileAtomically(outFile, bytes);
    return stats;
}

void ExportMemory(const std::string& inFile, const std::string& outFile) {
    WriteWholeFileAtomically(outFile, ExportMemoryText(ReadWholeFile(inFile)));
}
