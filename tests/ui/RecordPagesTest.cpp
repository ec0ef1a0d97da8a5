// The records of large files, read a page at a time: the blocks and lines
// they give must be the ones a whole read gives, and taking one out must
// remove what removing it from the whole text removes.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "engine/memory/UMemoryBlocks.h"
#include "platform/Errors.h"
#include "support/TestFiles.h"
#include "ui/core/RecordPages.h"

namespace {

// Every record of the file, file order, through the index and its pages.
std::vector<TRecord> AllPages(const std::string& path, const TRecordIndex& index) {
    std::vector<TRecord> all;
    for (std::size_t p = 0; p < index.Pages(); ++p)
        for (TRecord& r : ReadPage(path, index, p)) all.push_back(std::move(r));
    return all;
}

std::string Without(const std::string& text, const TFileCut& cut) {
    EXPECT_EQ(text.compare(cut.Offset, cut.Bytes.size(), cut.Bytes), 0) << "the cut's bytes stand at its offset";
    return text.substr(0, cut.Offset) + text.substr(cut.Offset + cut.Bytes.size());
}

// A memory of n blocks with every kind of line break and separator, blocks
// of one to three lines.
std::string Memory(int n) {
    const char* breaks[] = {"\r\n", "\n", "\r"};
    const char* separators[] = {"\r\n\r\n", "\r\n \t\r\n", "\n\n", "\r\n\r\n\r\n"};
    std::string text = " \r\n";  // a blank line before the first block
    for (int i = 0; i < n; ++i) {
        for (int line = 0; line <= i % 3; ++line) text += "l" + std::to_string(i) + "." + std::to_string(line) + breaks[(i + line) % 3];
        text += separators[i % 4];
    }
    return text;
}

}  // namespace

// Regression: the lists showed only the newest 1,000 blocks of the memory;
// every block is now reachable, and each must be the engine's block.
TEST(RecordPages, PagesGiveTheBlocksOfTheWholeTextAndTheirCutsRemoveThemAsWithoutBlocksDoes) {
    struct TCase {
        const char* what;
        std::string text;
    };
    const TCase cases[] = {
        {"pages of mixed breaks and separators", Memory(300)},
        {"no separators after the last block, no break after its line", "a\r\nb\r\n\r\nc\r\nd"},
        {"one block and blank lines after it", "\r\n\r\na\r\nb\r\n\r\n\r\n"},
        {"a NUL byte ends the text", std::string("a\r\nb\r\n\r\nc\r\n\0\r\n\r\nhidden\r\n", 24)},
        {"nothing but separators", "\r\n \r\n\t\r\n"},
        {"empty", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        dir.Write("User.mem", c.text);
        const TRecordIndex index = ScanRecords("User.mem", TRecordKind::MemoryBlock);
        const std::vector<TMemoryBlock> whole = SplitMemoryBlocks(c.text);
        ASSERT_EQ(index.Count, whole.size());
        EXPECT_EQ(index.Pages(), (whole.size() + kPageRecords - 1) / kPageRecords);
        const std::vector<TRecord> paged = AllPages("User.mem", index);
        ASSERT_EQ(paged.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(paged[k].Number, k);
            EXPECT_EQ(paged[k].Block.Lines, whole[k].Lines);
            EXPECT_EQ(paged[k].Block.Begin, whole[k].Begin);
            EXPECT_EQ(paged[k].Block.End, whole[k].End);
            EXPECT_EQ(Without(c.text, paged[k].Cut), WithoutBlocks(c.text, whole, {k}));
        }
    }
}

// A piece of the scan ends between the CR and the LF of one line break,
// and a line runs across the next piece's start.
TEST(RecordPages, AScanInPiecesSplitsAsAWholeReadDoes) {
    TTempDir dir;
    std::string text;
    for (int i = 0; text.size() < (1u << 20) - 200; ++i) text += "\r\n\r\nq" + std::to_string(i) + "\r\na\r\n";
    text += "\r\n\r\n" + std::string((1u << 20) - 1 - text.size() - 4, 'x') + "\r\n";  // the CR is the piece's last byte
    ASSERT_EQ(text[(1u << 20) - 1], '\r');
    for (int i = 0; text.size() < (2u << 20) + 100; ++i) text += "\r\n\r\nlong line " + std::string(i % 500, 'y') + "\r\nz\r\n";
    dir.Write("User.mem", text);
    const TRecordIndex index = ScanRecords("User.mem", TRecordKind::MemoryBlock);
    const std::vector<TMemoryBlock> whole = SplitMemoryBlocks(text);
    ASSERT_EQ(index.Count, whole.size());
    EXPECT_EQ(index.End, text.size());
    for (std::size_t p = 0; p < index.Pages(); ++p) EXPECT_EQ(index.PageBegin[p], whole[p * kPageRecords].GapBegin) << p;
}

TEST(RecordPages, LinesAreTheLinesThatAreNotEmptyWithTheirBreaks) {
    TTempDir dir;
    const std::string text = "t1\tone\n\nt2\ttwo\r\n\r\nthree\rfour";
    dir.Write("Unanswered.txt", text);
    const TRecordIndex index = ScanRecords("Unanswered.txt", TRecordKind::Line);
    const std::vector<TRecord> lines = AllPages("Unanswered.txt", index);
    const std::vector<std::string> expected = {"t1\tone", "t2\ttwo", "three", "four"};
    ASSERT_EQ(lines.size(), expected.size());
    const std::string after[] = {"\nt2\ttwo\r\n\r\nthree\rfour", "t1\tone\n\n\r\nthree\rfour",
                                 "t1\tone\n\nt2\ttwo\r\n\r\nfour", "t1\tone\n\nt2\ttwo\r\n\r\nthree\r"};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].Block.Lines, std::vector<std::string>{expected[k]});
        EXPECT_EQ(Without(text, lines[k].Cut), after[k]) << k;
    }
}

TEST(RecordPages, TheEndReadFirstHoldsTheNewestRecordsOfTheScan) {
    TTempDir dir;
    const std::string text = Memory(500);
    dir.Write("User.mem", text);
    const TRecordIndex index = ScanRecords("User.mem", TRecordKind::MemoryBlock);
    const std::vector<TRecord> all = AllPages("User.mem", index);
    for (const std::size_t bytes : {std::size_t{100}, std::size_t{2000}, std::size_t{1} << 20}) {
        SCOPED_TRACE(bytes);
        const TRecordTail tail = ReadTailRecords("User.mem", TRecordKind::MemoryBlock, bytes);
        EXPECT_EQ(tail.End, text.size());
        EXPECT_EQ(tail.Whole, bytes >= text.size());
        ASSERT_FALSE(tail.Newest.empty());
        ASSERT_LE(tail.Newest.size(), all.size());
        EXPECT_EQ(tail.Newest.size() == all.size(), tail.Whole);
        for (std::size_t r = 0; r < tail.Newest.size(); ++r) {
            const TRecord& same = all[all.size() - 1 - r];
            EXPECT_EQ(tail.Newest[r].Block.Lines, same.Block.Lines) << r;
            EXPECT_EQ(tail.Newest[r].Cut.Offset, same.Cut.Offset) << r;
            EXPECT_EQ(tail.Newest[r].Cut.Bytes, same.Cut.Bytes) << r;
        }
    }
    // A record longer than the end asked for: the end read grows to hold it.
    dir.Write("User.mem", "\r\n\r\nq\r\n" + std::string(10000, 'a') + "\r\n");
    const TRecordTail one = ReadTailRecords("User.mem", TRecordKind::MemoryBlock, 100);
    ASSERT_EQ(one.Newest.size(), 1u);
    EXPECT_EQ(one.Newest[0].Block.Lines[0], "q");
}

TEST(RecordPages, ASearchFindsWhatAWholeReadFindsNewestPageFirst) {
    TTempDir dir;
    dir.Write("User.mem", Memory(1000));
    const TRecordIndex index = ScanRecords("User.mem", TRecordKind::MemoryBlock);
    const auto matches = [](const TRecord& r) { return r.Block.Lines.back().find("7.") != std::string::npos; };
    std::vector<std::size_t> pages;
    TRecordRows rows;
    SearchPages("User.mem", index, matches, [&](std::size_t page, std::uint64_t mask) {
        pages.push_back(page);
        rows.Add(page, mask);
    });
    EXPECT_TRUE(std::is_sorted(pages.rbegin(), pages.rend())) << "newest page first";
    std::vector<std::uint64_t> expected;  // numbers, newest first
    const std::vector<TRecord> all = AllPages("User.mem", index);
    for (std::size_t k = all.size(); k-- > 0;)
        if (matches(all[k])) expected.push_back(k);
    std::vector<std::uint64_t> found;
    for (std::uint64_t row = 0; row < rows.Count(); ++row) found.push_back(rows.At(row).Number());
    EXPECT_EQ(found, expected);
    std::vector<std::uint64_t> which(rows.Count());
    std::iota(which.begin(), which.end(), 0);
    const std::vector<TRecord> read = ReadRows("User.mem", index, rows, which);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t k = 0; k < read.size(); ++k) EXPECT_EQ(read[k].Number, expected[k]);

    // Stopped after its first piece (a megabyte): no more pages are told.
    dir.Write("User.mem", Memory(60000));
    const TRecordIndex large = ScanRecords("User.mem", TRecordKind::MemoryBlock);
    std::size_t told = 0;
    SearchPages("User.mem", large, [](const TRecord&) { return true; }, [&](std::size_t, std::uint64_t) { ++told; },
                [](std::uint64_t) { return false; });
    EXPECT_GT(told, 0u);
    EXPECT_LT(told, large.Pages());
}

TEST(RecordPages, RowsOfAllRecordsAreNewestFirstAcrossPartPages) {
    TRecordIndex index;
    index.Count = 2 * kPageRecords + 3;
    index.PageBegin = {0, 100, 200};
    const TRecordRows rows = TRecordRows::All(index);
    ASSERT_EQ(rows.Count(), index.Count);
    for (std::uint64_t row = 0; row < rows.Count(); ++row) EXPECT_EQ(rows.At(row).Number(), index.Count - 1 - row) << row;
}

TEST(RecordPages, AMissingFileHasNoRecordsAndAFolderIsRefused) {
    TTempDir dir;
    EXPECT_EQ(ScanRecords("User.mem", TRecordKind::MemoryBlock).Count, 0u);
    EXPECT_TRUE(ReadTailRecords("User.mem", TRecordKind::Line, 100).Newest.empty());
    std::filesystem::create_directory(dir.Path("User.mem"));
    EXPECT_THROW(ScanRecords("User.mem", TRecordKind::MemoryBlock), EFOpenError);
}
