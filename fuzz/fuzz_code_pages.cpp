// Code pages and the memory import/export: every byte of either page
// survives a trip through UTF-8; an import either refuses the text or gives
// CR LF lines without control bytes that export back to the same lines; a
// memory exports and imports back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/UHelper.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"

namespace {
bool HasControl(const std::string& s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) return true;
    }
    return false;
}

bool EveryLineEndsWithCrLf(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    }
    return s.empty() || s.back() == '\n';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    if (Utf8ToCp866(Cp866ToUtf8(bytes)) != bytes) std::abort();
    std::string win = bytes;
    for (char& c : win)
        if (c == '\x98') c = '?';  // the one byte Windows-1251 leaves unassigned
    if (Utf8ToCp1251(Cp1251ToUtf8(win)) != win) std::abort();
    // Screen text and engine text: the letters go both ways.
    (void)DosToWin(WinToDos(bytes));

    try {
        TMemoryImportStats stats;
        const std::string memory = ImportMemoryText(bytes, stats);
        if (!EveryLineEndsWithCrLf(memory) || HasControl(memory)) std::abort();
        if (ImportMemoryText(ExportMemoryText(memory)) != memory) std::abort();
        if (stats.Blocks > stats.Lines) std::abort();
    } catch (const EMemoryImportError&) {
    }

    if (EveryLineEndsWithCrLf(bytes) && !HasControl(bytes))
        if (ImportMemoryText(ExportMemoryText(bytes)) != bytes) std::abort();
    return 0;
}
