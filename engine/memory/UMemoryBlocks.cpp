#include "engine/memory/UMemoryBlocks.h"

#include <algorithm>
#include <array>

#include "platform/StringList.h"

bool IsSeparatorLine(std::string_view line) {
    // Normalization replaces no byte above 0x20 by one up to it, and trims
    // and shrinks only bytes up to 0x20: it leaves nothing exactly when
    // there is nothing else. Asked for every line of a large memory, so
    // without building the normal form.
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

std::vector<TMemoryBlock> SplitMemoryBlocks(std::string_view text) {
    std::vector<TMemoryBlock> blocks;
    bool open = false;  // the last block still takes lines
    std::size_t previousEnd = 0;
    int lineNo = 0;
    ForEachLine(text.data(), text.size(), [&](const char* begin, std::size_t length) {
        ++lineNo;
        const std::size_t at = static_cast<std::size_t>(begin - text.data());
        // The line's break: CR LF, a lone CR or a lone LF, or none at the end.
        std::size_t end = at + length;
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n' && (end == at + length || text[end - 1] == '\r')) ++end;
        const std::string line(begin, length);
        if (IsSeparatorLine(line)) {
            open = false;
            return;
        }
        if (!open) {
            TMemoryBlock b;
            b.Begin = at;
            b.GapBegin = blocks.empty() ? at : previousEnd;
            b.FirstLine = lineNo;
            blocks.push_back(std::move(b));
            open = true;
        }
        blocks.back().Lines.push_back(line);
        blocks.back().End = end;
        previousEnd = end;
    });
    return blocks;
}

std::string WithoutBlocks(std::string_view text, const std::vector<TMemoryBlock>& blocks,
                          const std::vector<std::size_t>& remove) {
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    for (std::size_t k : remove) {
        if (k >= blocks.size()) continue;
        if (k == 0)  // the first block takes the separators below it
            cuts.emplace_back(blocks[0].Begin, blocks.size() > 1 ? blocks[1].Begin : text.size());
        else
            cuts.emplace_back(blocks[k].GapBegin, blocks[k].End);
    }
    std::sort(cuts.begin(), cuts.end());
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const auto& [b, e] : cuts) {
        if (b > at) out.append(text.substr(at, b - at));
        at = std::max(at, e);
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

namespace {

std::array<unsigned char, 256> MakeSearchTable() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b - 'A' + 'a');
    for (int b = 0x80; b <= 0x8F; ++b) t[b] = static_cast<unsigned char>(b + 0x20);  // А..П -> а..п
    for (int b = 0x90; b <= 0x9F; ++b) t[b] = static_cast<unsigned char>(b + 0x50);  // Р..Я -> р..я
    t[0xF0] = t[0xF1] = 0xA5;                       // Ё ё -> е
    t['p'] = t['P'] = 0xE0;                         // stored for р
    t['h'] = t['H'] = 0xAD;                         // stored for Н
    return t;
}

}  // namespace

std::string SearchForm(std::string_view cp866) {
    static const std::array<unsigned char, 256> table = MakeSearchTable();
    std::string out(cp866);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

bool BlockMatches(const TMemoryBlock& block, std::string_view needleCp866) {
    const std::string needle = SearchForm(needleCp866);
    if (needle.empty()) return true;
    return std::any_of(block.Lines.begin(), block.Lines.end(),
                       [&](const std::string& line) { return SearchForm(line).find(needle) != std::string::npos; });
}
