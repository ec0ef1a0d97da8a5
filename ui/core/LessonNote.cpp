/*
 * Turns a lesson block into short Windows-1251 notes. ContentLines splits the CP866 block into
 * lines that are not blank; Quote converts one line, cuts it and wraps it in guillemets;
 * LessonQuote joins the last two lines. LearnedNote and ForgottenNote add their prefixes and pass
 * an empty quote on unchanged.
 */
#include "ui/core/LessonNote.h"

#include <vector>

#include "engine/UHelper.h"
#include "platform/CodePages.h"

namespace {
std::string Win(const char* utf8) { return Utf8ToCp1251(utf8); }

// The block's lines that hold more than blanks, in file order.
std::vector<std::string> ContentLines(const std::string& block) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test uses <=, so a last line without a line break is still read. A "\r\n" pair yields an
    // empty piece between its two bytes, which is dropped as blank.
    while (start <= block.size()) {
        std::size_t end = block.find_first_of("\r\n", start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string Quote(const std::string& lineCp866) {
    std::string text = DosToWin(lineCp866);
    // One byte per character (Windows-1251): any cut is a character boundary.
    if (text.size() > kNoteQuoteChars) text = text.substr(0, kNoteQuoteChars) + "...";
    return Win("«") + text + Win("»");
}
}  // namespace

std::string LessonQuote(const std::string& blockCp866) {
    const std::vector<std::string> lines = ContentLines(blockCp866);
    if (lines.empty()) return {};
    const std::string answer = Quote(lines.back());
    return lines.size() > 1 ? Quote(lines[lines.size() - 2]) + Win(" — ") + answer : answer;
}

std::string LearnedNote(const std::string& blockCp866) {
    const std::string quote = LessonQuote(blockCp866);
    return quote.empty() ? quote : Win("Запомнил: ") + quote + ".";
}

std::string ForgottenNote(const std::string& blockCp866) {
    const std::string quote = LessonQuote(blockCp866);
    return quote.empty() ? quote : Win("Забыл: ") + quote + ".";
}
