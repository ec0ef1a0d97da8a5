#include "ui/core/ConsoleCommands.h"

#include <algorithm>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void TConsoleCommands::Add(const std::string& name, const std::string& usage, const std::string& help,
                           THandler handler) {
    Commands.push_back({name, usage, help, std::move(handler)});
}

namespace {
// The end of the command's name: the first blank after the "/".
std::size_t NameEnd(const std::string& line) {
    std::size_t end = 1;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return end;
}
}  // namespace

bool TConsoleCommands::IsCommand(const std::string& line) {
    if (line.size() < 2 || line[0] != '/') return false;
    const unsigned char c = static_cast<unsigned char>(line[1]);
    const bool latin = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // UTF-8 of the Cyrillic letters U+0400..U+04FF: a lead byte 0xD0..0xD3.
    const bool cyrillic = c >= 0xD0 && c <= 0xD3;
    return latin || cyrillic;
}

std::string TConsoleCommands::UnknownText(const std::string& line) {
    return "Неизвестная команда: " + line.substr(0, NameEnd(line)) + ". Список команд: /help\n";
}

bool TConsoleCommands::Run(const std::string& line) const {
    if (!IsCommand(line)) return false;
    const std::size_t end = NameEnd(line);
    const std::string name = line.substr(1, end - 1);
    for (const TCommand& c : Commands) {
        if (c.Name != name) continue;
        std::size_t b = end, e = line.size();
        while (b < e && IsBlank(line[b])) ++b;
        while (e > b && IsBlank(line[e - 1])) --e;
        c.Handler(line.substr(b, e - b));
        return true;
    }
    return false;
}

namespace {
// Characters of a UTF-8 text (its bytes but the continuation bytes), so that
// the help column lines up under Cyrillic usages too.
std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
}  // namespace

std::string TConsoleCommands::HelpText() const {
    std::size_t width = 0;
    for (const TCommand& c : Commands) width = std::max(width, Characters(c.Usage));
    std::string text;
    for (const TCommand& c : Commands)
        text += "  " + c.Usage + std::string(width - Characters(c.Usage) + 2, ' ') + c.Help + "\n";
    return text;
}
