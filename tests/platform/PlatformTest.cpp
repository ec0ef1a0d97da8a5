/*
 * Tests the process-wide helpers: a CRLF string list whose bad indexes throw, a seeded random
 * source that a function can replace, one-based parameters, a replaceable clock, and conversion
 * between UTF-8 and two single-byte code pages. The later tests use real temporary files, making
 * an append stop partway and reading tails cut at line starts. A test that sets a shared source,
 * parameter list or clock sets it back before it ends.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "platform/Params.h"
#include "platform/Random.h"
#include "platform/StringList.h"

namespace {
// Trace: Insert(2) equals the count and appends, giving a b c b. Delete(1) leaves a c b, so "b" is
// at 2 and index 3 is past the end. GetText ends every line with CRLF, including the last.
TEST(StringList, OrderAndBounds) {
    TStringList l;
    EXPECT_EQ(l.Add("b"), 0);
    l.Insert(0, "a");
    l.Insert(2, "c");
    l.Add("b");
    EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "b", "c", "b"}));
    l.Delete(1);
    EXPECT_EQ(l.IndexOf("b"), 2);
    EXPECT_THROW(l[3], std::out_of_range);
    EXPECT_THROW(l.Insert(5, "x"), std::out_of_range);
    EXPECT_THROW(l.Delete(-1), std::out_of_range);
    EXPECT_EQ(l.GetText(), "a\r\nc\r\nb\r\n");
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// Reseeding with 5 replays the same 100 draws. Over 10000 draws Random(20) hits all of 0..19, and
// Random(0) gives 0.
TEST(Random, SeedRepeatsAndStaysInRange) {
    RandSeed(5);
    std::vector<double> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random());
    RandSeed(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(), first[i]);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        const int r = Random(20);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 20);
        seen.insert(r);
        const double d = Random();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(Random(0), 0);
}

// Random(n) scales the source's fraction, so 0.999 with n = 10 gives 9. The empty source keeps the
// scripted one from reaching later tests.
TEST(Random, SourceSeamScriptsDraws) {
    SetRandomSource([] { return 0.999; });
    EXPECT_EQ(Random(10), 9);
    SetRandomSource({});
}

// With 2 parameters, 1 is the first and 3 throws.
TEST(Params, OneBased) {
    SetParams({"a", "b"});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), "a");
    EXPECT_THROW(ParamStr(3), std::out_of_range);
    SetParams({});
}

// Only sleeps move the manual clock: 2000 and then -5 give 2000. Unhooking comes before c leaves
// scope.
TEST(Clock, ManualClockMovesOnlyWhenSleptOn) {
    TManualClock c;
    SetClock(&c);
    const auto t0 = Clock().NowMs();
    Clock().SleepMs(2000);
    Clock().SleepMs(-5);
    EXPECT_EQ(Clock().NowMs() - t0, 2000);
    SetClock(nullptr);
}

// The word goes to each code page and back unchanged. An unmappable character becomes "?", and so
// does each malformed byte.
TEST(CodePages, Utf8BothWays) {
    const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
    EXPECT_EQ(Utf8ToCp1251(privet), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(Utf8ToCp866(privet), "\x8F\xE0\xA8\xA2\xA5\xE2");
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), privet);
    EXPECT_EQ(Cp866ToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2"), privet);
    EXPECT_EQ(Utf8ToCp1251("a\xF0\x9F\x98\x80z"), "a?z");  // emoji
    EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");              // malformed
}
}  // namespace

#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include "platform/Errors.h"
#include "platform/Files.h"
#include "support/TestFiles.h"

namespace {
// The process id keeps parallel runs apart.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velmora-platform-" + std::to_string(::getpid()) + "-" + name)).string();
}

// The file holds 10 bytes and the limit is 15, so the 20-byte append stops after 5. It must throw
// and leave the first 10 bytes alone.
TEST(AppendBytes, FailureMidWriteLeavesNoHalfRecord) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no file-size limit (setrlimit) to stop a write short");
#else
    // Regression: a disk that filled up in the middle of an append left half
    // a teaching block behind. A file-size limit makes the write stop short
    // the same way, and works for root too.
    const std::string path = TempPath("full");
    std::filesystem::remove(path);
    AppendBytes(path, "0123456789");
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write come back short instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 15;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        AppendBytes(path, "abcdefghijklmnopqrst");
    } catch (const EFWriteError& e) {
        threw = true;
        EXPECT_EQ(std::string(e.what()), "Cannot write to file " + path);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadWholeFile(path), "0123456789");
    std::filesystem::remove(path);
#endif
}

// With no reader, the append must throw at once rather than wait. FileExists counts the pipe as
// absent.
TEST(AppendBytes, NamedPipeWithoutReaderFailsAtOnce) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no named pipes in the file system (mkfifo)");
#else
    // Regression: opening a pipe for writing waited for a reader forever.
    const std::string path = TempPath("fifo");
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_THROW(AppendBytes(path, "x"), EFOpenError);
    EXPECT_FALSE(FileExists(path));  // the scan skips it like a missing file
    std::filesystem::remove(path);
#endif
}

// "Cut inside a line": the last 12 of 22 bytes begin inside "second", so the text up to the next
// LF is dropped, keeping "third\r\n" with 15 skipped. A line longer than Max is cut inside it.
TEST(ReadFileTail, KeepsWholeLinesOfTheEnd) {
    const std::string path = TempPath("tail");
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::size_t Max;
        std::string Tail;
        std::uint64_t Skipped;
    };
    const TCase cases[] = {
        {"small file whole", "a\r\nb\r\n", 100, "a\r\nb\r\n", 0},
        {"exactly the limit", "a\r\nb\r\n", 6, "a\r\nb\r\n", 0},
        {"cut inside a line", "first\r\nsecond\r\nthird\r\n", 12, "third\r\n", 15},
        {"cut on a line start", "first\r\nsecond\r\n", 8, "second\r\n", 7},
        {"cut between CR and LF", "first\r\nsecond\r\n", 9, "second\r\n", 7},
        {"bare LF lines", "aa\nbb\ncc\n", 4, "cc\n", 6},
        {"one huge line is cut inside", std::string(50, 'x'), 10, std::string(10, 'x'), 40},
        {"empty file", "", 10, "", 0},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove(path);
        if (!c.Bytes.empty()) AppendBytes(path, c.Bytes);
        else std::ofstream(path).close();
        const TFileTail tail = ReadFileTail(path, c.Max);
        EXPECT_EQ(tail.Bytes, c.Tail) << c.Name;
        EXPECT_EQ(tail.Skipped, c.Skipped) << c.Name;
        EXPECT_EQ(tail.Skipped + tail.Bytes.size(), c.Bytes.size()) << c.Name;
    }
    std::filesystem::remove(path);
}

// A pipe's message adds "(not a regular file)", and a missing file's message has no suffix.
TEST(ReadFileTail, APipeOrFolderIsRefusedWithoutWaiting) {
    // Regression: the log viewer's blocking open waited for ever on a pipe.
    const std::string path = TempPath("tail-fifo");
    std::filesystem::remove(path);
#ifndef _WIN32  // no named pipes in the file system there
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    try {
        ReadFileTail(path, 100);
        ADD_FAILURE() << "a pipe was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path + " (not a regular file)");
    }
    std::filesystem::remove(path);
#endif
    std::filesystem::create_directory(path);
    EXPECT_THROW(ReadFileTail(path, 100), EFOpenError);
    std::filesystem::remove(path);
    EXPECT_THROW(ReadFileTail(path, 100), EFOpenError);  // missing
    try {
        ReadFileTail(path, 100);
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
    }
}
}  // namespace
