// Rewriting a file that other copies of the program append to.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <thread>
#include <utility>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/ReplaceFile.h"
#include "platform/Files.h"
#include "platform/RewriteFile.h"
#include "support/OtherCopy.h"
#include "support/TestFiles.h"

TEST(RewriteFile, ReplacesTheContentAndKeepsThePermissions) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no permission bits there");
#else
    TTempDir dir;
    dir.Write("f", "old");
    ASSERT_EQ(::chmod(dir.Path("f").c_str(), 0640), 0);
    EXPECT_TRUE(RewriteFile("f", [](const std::string& old, std::string& out) {
        out = old + "+new";
        return true;
    }));
    EXPECT_EQ(dir.Read("f"), "old+new");
    struct stat st{};
    ASSERT_EQ(::stat(dir.Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing is left beside it but the lock file.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f", "f.lock"}));
#endif
}

TEST(RewriteFile, DeclinedEditWritesNothing) {
    TTempDir dir;
    dir.Write("f", "same");
    EXPECT_FALSE(RewriteFile("f", [](const std::string&, std::string&) { return false; }));
    EXPECT_EQ(dir.Read("f"), "same");
}

// Regression: an append by another copy between the read and the rename must
// not be lost with the old file.
TEST(RewriteFile, AppendMadeDuringTheRewriteIsKept) {
    TTempDir dir;
    dir.Write("User.mem", "a\r\n\r\nb\r\n");
    RewriteFile("User.mem", [&](const std::string& old, std::string& out) {
        AppendBytes("User.mem", "\r\n\r\nlate\r\n");  // the other copy
        out = old.substr(0, 3);
        return true;
    });
    EXPECT_EQ(dir.Read("User.mem"), "a\r\n\r\n\r\nlate\r\n");
}

TEST(RewriteFile, ReadOnlyFileIsRefusedWithItsFullPathAndKept) {
    TTempDir dir;
    dir.Write("User.mem", "keep");
    MakeReadOnly(dir.Path("User.mem"));
    try {
        RewriteFile("User.mem", [](const std::string&, std::string& out) {
            out = "x";
            return true;
        });
        FAIL() << "no error";
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + Utf8Path(std::filesystem::canonical(FsPath(dir.Path("User.mem")))));
    }
    EXPECT_EQ(dir.Read("User.mem"), "keep");
}

TEST(RewriteFile, MissingFileReadsEmptyAndIsCreated) {
    TTempDir dir;
    RewriteFile("new.txt", [](const std::string& old, std::string& out) {
        EXPECT_EQ(old, "");
        out = "x";
        return true;
    });
    EXPECT_EQ(dir.Read("new.txt"), "x");
}

// Regression: an append of another running copy that had opened the file
// before a rewrite's rename wrote into the replaced file and was lost. The
// append now waits on the file's lock until the rewrite is done.
TEST(RewriteFile, AnotherCopysAppendWaitsForTheRewriteAndLandsInTheNewFile) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string file = dir.Path("User.mem");
    dir.Write("User.mem", "a\r\n\r\nb\r\n");
    // The other copy is started first (a child forked while the lock is
    // held would hold it too) and let go while the file is being rewritten.
    TOtherCopy other([&] { AppendShared(file, "\r\n\r\nlate\r\n"); }, TOtherCopy::EStart::OnGo);
    std::string seenDuringEdit;
    RewriteFile(file, [&](const std::string& old, std::string& out) {
        other.Go();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time enough for an append that does not wait
        seenDuringEdit = ReadBytes(file);
        out = old.substr(0, 3);
        return true;
    });
    EXPECT_TRUE(other.EndedWell());
    EXPECT_EQ(seenDuringEdit, "a\r\n\r\nb\r\n") << "the other copy appended while the file was being rewritten";
    EXPECT_EQ(dir.Read("User.mem"), "a\r\n\r\n\r\nlate\r\n");
}

// Regression: taking back the last lesson rewrote the whole memory (a copy
// of every byte, seconds and the file's size in memory for a large one).
TEST(CutTail, CutsTheFileShortInPlaceOnlyWhileItEndsWithTheBytes) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string file = dir.Path("User.mem");
    const std::string lesson = "\r\n\r\nq\r\na\r\n";
    dir.Write("User.mem", std::string(1 << 20, 'x') + lesson);
    TFileInfo before, after;
    ASSERT_EQ(FileStat(file, before), 0);
    EXPECT_FALSE(CutTail(file, "\r\n\r\nother\r\n"));
    EXPECT_EQ(dir.Read("User.mem").size(), (1u << 20) + lesson.size()) << "not its end: nothing cut";
    EXPECT_TRUE(CutTail(file, lesson));
    ASSERT_EQ(FileStat(file, after), 0);
    EXPECT_EQ(after.Index, before.Index) << "the same file, cut in place, not a copy";
    EXPECT_EQ(dir.Read("User.mem"), std::string(1 << 20, 'x'));
    EXPECT_FALSE(CutTail(dir.Path("missing.mem"), lesson));

    dir.Write("User.mem", lesson);
    MakeReadOnly(file);
    try {
        CutTail(file, lesson);
        ADD_FAILURE() << "a read-only file was cut";
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
        EXPECT_EQ(e.Reason(), "read-only file");
    }
    EXPECT_EQ(dir.Read("User.mem"), lesson);
}

namespace {
// Which file the name stands for: device and inode, or volume and file index
// on Windows (whose C library's st_ino is always 0).
std::pair<std::uint64_t, std::uint64_t> IdentityOf(const std::string& path) {
    TFileInfo info;
    return FileStat(path, info) == 0 ? std::pair{info.Device, info.Index} : std::pair<std::uint64_t, std::uint64_t>{};
}
}  // namespace

// Regression: forgetting a block in the middle of the memory read the whole
// file into memory and built the new one there (625 MB for a 200 MB file);
// the parts are now checked where they stand and the rest is copied a piece
// at a time, and a part at the very end is cut off in place.
TEST(CutParts, TakesOutCheckedPartsAndKeepsEveryOtherByte) {
    struct TCase {
        const char* what;
        std::vector<TFileCut> parts;
        TCutResult result;
        const char* after;  // nullptr: unchanged
        bool inPlace;
    };
    const std::string text = "0123456789abcdef";
    const TCase cases[] = {
        {"a middle part", {{4, "456"}}, TCutResult::Cut, "0123789abcdef", false},
        {"the end, in place", {{12, "cdef"}}, TCutResult::Cut, "0123456789ab", true},
        {"overlapping and touching parts end the file", {{10, "abcd"}, {12, "cdef"}, {8, "89"}}, TCutResult::Cut,
         "01234567", true},
        {"parts on both sides", {{0, "01"}, {15, "f"}, {5, "5"}}, TCutResult::Cut, "2346789abcde", false},
        {"no parts", {}, TCutResult::Cut, nullptr, true},
        {"one part differs: nothing goes", {{0, "01"}, {5, "X"}}, TCutResult::Changed, nullptr, true},
        {"a part past the end", {{14, "efg"}}, TCutResult::Changed, nullptr, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir{TTempDir::ECwd::Keep};
        const std::string file = dir.Path("User.mem");
        dir.Write("User.mem", text);
        const auto before = IdentityOf(file);
        EXPECT_EQ(CutParts(file, c.parts), c.result);
        EXPECT_EQ(dir.Read("User.mem"), c.after ? c.after : text);
        EXPECT_EQ(IdentityOf(file) == before, c.inPlace);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"User.mem", "User.mem.lock"})) << "no temporary stays";
    }
}

TEST(CutParts, CopiesALargeFileAPieceAtATimeAndRefusesWhatMayNotBeWritten) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string file = dir.Path("User.mem");
    std::string text;
    for (int i = 0; text.size() < 3u << 20; ++i) text += "\r\n\r\nq" + std::to_string(i) + "\r\na\r\n";
    dir.Write("User.mem", text);
    // Parts on both sides of the copy's piece boundaries.
    const std::size_t at[] = {(1u << 20) - 3, (2u << 20) + 5};
    std::vector<TFileCut> parts;
    std::string expected = text;
    for (std::size_t k = 2; k-- > 0;) {
        parts.push_back({at[k], text.substr(at[k], 10)});
        expected.erase(at[k], 10);
    }
    EXPECT_EQ(CutParts(file, parts), TCutResult::Cut);
    EXPECT_EQ(dir.Read("User.mem"), expected);
    EXPECT_EQ(CutParts(dir.Path("missing.mem"), {{0, "x"}}), TCutResult::Changed);

    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    for (const TFileCut& part : {TFileCut{0, expected.substr(0, 4)}, TFileCut{expected.size() - 4, expected.substr(expected.size() - 4)}}) {
        try {
            CutParts(file, {part});
            ADD_FAILURE() << "a read-only file was changed";
        } catch (const EFReplaceError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
        }
    }
    EXPECT_EQ(dir.Read("User.mem"), expected);
}
