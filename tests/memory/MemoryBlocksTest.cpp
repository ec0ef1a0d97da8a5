// The blocks that the learning tools show and remove must be the blocks the
// engine reads, and removing some must keep every other byte.
#include <gtest/gtest.h>

#include "engine/measure/UNormalForm.h"
#include "engine/memory/UMemoryBlocks.h"

namespace {

std::vector<std::vector<std::string>> LinesOf(const std::vector<TMemoryBlock>& blocks) {
    std::vector<std::vector<std::string>> out;
    for (const auto& b : blocks) out.push_back(b.Lines);
    return out;
}

}  // namespace

TEST(MemoryBlocks, SplitLikeTheEngine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> lines;
        std::vector<int> firstLines;
    };
    const Case cases[] = {
        {"empty", "", {}, {}},
        {"teaching appends", "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n", {{"a", "b"}, {"c", "d"}}, {3, 7}},
        {"lone LF and CR", "a\nb\rc\n\nd", {{"a", "b", "c"}, {"d"}}, {1, 5}},
        {"LF CR is two breaks", "a\n\rb", {{"a"}, {"b"}}, {1, 3}},
        {"blank-looking separators", "a\r\n \t \r\nb\r\n", {{"a"}, {"b"}}, {1, 3}},
        {"the text ends at a NUL", std::string("a\r\n\r\nb\0c\r\n\r\nd", 11), {{"a"}, {"b"}}, {1, 3}},
        {"no final break", "x\r\ny", {{"x", "y"}}, {1}},
    };
    for (const auto& c : cases) {
        const auto blocks = SplitMemoryBlocks(c.text);
        EXPECT_EQ(LinesOf(blocks), c.lines) << c.name;
        std::vector<int> first;
        for (const auto& b : blocks) first.push_back(b.FirstLine);
        EXPECT_EQ(first, c.firstLines) << c.name;
        for (const auto& b : blocks) {
            // A block's bytes are its lines and their breaks, nothing more.
            std::string joined;
            for (const auto& l : b.Lines) joined += l;
            std::string inside(c.text.substr(b.Begin, b.End - b.Begin));
            std::erase_if(inside, [](char ch) { return ch == '\r' || ch == '\n'; });
            EXPECT_EQ(inside, joined) << c.name;
        }
    }
}

TEST(MemoryBlocks, RemovingKeepsEveryOtherByte) {
    const std::string text = "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\n\r\n\r\nd\r\ne\r\n";
    const auto blocks = SplitMemoryBlocks(text);
    ASSERT_EQ(blocks.size(), 3u);
    struct Case {
        std::vector<std::size_t> remove;
        std::string expected;
    };
    const Case cases[] = {
        {{}, text},
        {{1}, "\r\n\r\na\r\nb\r\n\r\n\r\nd\r\ne\r\n"},
        {{2}, "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\n"},
        {{0}, "\r\n\r\nc\r\n\r\n\r\nd\r\ne\r\n"},  // blank lines above the first block stay
        {{0, 2}, "\r\n\r\nc\r\n"},
        {{2, 0, 2}, "\r\n\r\nc\r\n"},
        {{0, 1, 2}, "\r\n\r\n"},
        {{7}, text},
    };
    for (const auto& c : cases) {
        const std::string out = WithoutBlocks(text, blocks, c.remove);
        EXPECT_EQ(out, c.expected);
        // What is left reads as the blocks that were kept.
        std::vector<std::vector<std::string>> kept;
        for (std::size_t k = 0; k < blocks.size(); ++k)
            if (std::find(c.remove.begin(), c.remove.end(), k) == c.remove.end()) kept.push_back(blocks[k].Lines);
        EXPECT_EQ(LinesOf(SplitMemoryBlocks(out)), kept);
    }
}

TEST(MemoryBlocks, UndoingTheLastAppendGivesTheOldFileBack) {
    // A teaching append is "\r\n\r\n" + lines; removing the last block of a
    // file that ended with a break restores it up to the blank line.
    const std::string before = "x\r\ny\r\n";
    const std::string after = before + "\r\n\r\nq\r\nr\r\n";
    const auto blocks = SplitMemoryBlocks(after);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(WithoutBlocks(after, blocks, {1}), before);
}

TEST(MemoryBlocks, SearchFindsEitherLetterFormAndCase) {
    // "Привет" as typed (capital П, Cyrillic р) against the stored form with
    // the Latin p; "НЕТ" against "Hет"; Ё against е; Latin letters fold too.
    struct Case {
        std::string line, needle;
        bool match;
    };
    const Case cases[] = {
        {"\x8F" "p\xA8\xA2\xA5\xE2", "\xAF\xE0\xA8\xA2\xA5\xE2", true},  // Пpивет / привет
        {"\xAF\xE0\xA8\xA2\xA5\xE2", "\x8F" "P\x88\x82\x85\x92", true},  // привет / ПPИВЕТ
        {"H\xA5\xE2", "\xAD\xA5\xE2", true},                             // Hет / нет
        {"\xF1\xAB\xAA\xA0", "\xA5\xAB\xAA", true},                      // ёлка / елк
        {"Hello World", "world", true},
        {"\xA4\xA0", "\xAD\xA5\xE2", false},                             // да / нет
        {"abc", "", true},
    };
    for (const auto& c : cases) {
        TMemoryBlock b;
        b.Lines = {"context", c.line};
        EXPECT_EQ(BlockMatches(b, c.needle), c.match) << c.line << " / " << c.needle;
    }
}

// The lists of large memories ask for separators without normalizing each
// line: the answer must stay the engine's.
TEST(MemoryBlocks, ASeparatorLineIsOneThatNormalizesToEmpty) {
    std::vector<std::string> lines = {"", " \t \r", "\t", " . ", "\x8D", "\xE0 ", " ,", "a"};
    for (int b = 1; b < 256; ++b) lines.push_back(std::string(1, static_cast<char>(b)));
    for (const std::string& line : lines)
        EXPECT_EQ(IsSeparatorLine(line), NormalizePhrase(line).empty()) << "line of bytes " << ::testing::PrintToString(line);
}
