// Rewriting a file that other copies of the program append to.
#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Errors.h"
#include "platform/ReplaceFile.h"
#include "platform/Files.h"
#include "platform/RewriteFile.h"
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
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path(".")), {}), 1);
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
