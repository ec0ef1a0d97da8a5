// Replacing a whole file: what a replacement keeps, what it refuses, and
// what planted names and rival writers cannot do to it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ReplaceFile.h"
#include "support/TestFiles.h"

namespace {
mode_t ModeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ReplaceFile, KeepsPermissionsAndGivesNewFilesTheUmask) {
    // Regression: converting a 0600 file in place left it 0644.
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string secret = dir.Path("User.mem");
    WriteBytes(secret, "old");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ReplaceFile(secret, "new");
    EXPECT_EQ(ReadBytes(secret), "new");
    EXPECT_EQ(ModeOf(secret), 0600u) << "regression: converting a 0600 file in place left it 0644";

    const mode_t old = ::umask(027);
    ReplaceFile(dir.Path("fresh"), "x");
    ::umask(old);
    EXPECT_EQ(ModeOf(dir.Path("fresh")), 0640u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"User.mem", "fresh"})) << "no temporary file stays";
}

TEST(ReplaceFile, RefusalsLeaveTheFileAndTheFolderAsTheyWere) {
    // Regression: a read-only output was replaced by a writable file.
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("readonly"), "keep");
    ASSERT_EQ(::chmod(dir.Path("readonly").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("missing-target", dir.Path("dangling").c_str()), 0);
    const std::vector<std::string> before = dir.Names();
    for (const std::string name : {"readonly", "folder", "dangling", "no-such-folder/file"}) {
        try {
            ReplaceFile(dir.Path(name), "new");
            ADD_FAILURE() << name << " was replaced";
        } catch (const EFReplaceError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.Path(name)) << name;
        }
    }
    EXPECT_EQ(ReadBytes(dir.Path("readonly")), "keep")
        << "regression: a read-only output was replaced by a writable file";
    EXPECT_EQ(ModeOf(dir.Path("readonly")), 0444u);
    EXPECT_EQ(dir.Names(), before);
}

TEST(ReplaceFile, ALinkStaysALinkToTheReplacedFile) {
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("real"), "old");
    ASSERT_EQ(::symlink("real", dir.Path("link").c_str()), 0);
    ReplaceFile(dir.Path("link"), "new");
    EXPECT_EQ(ReadBytes(dir.Path("real")), "new");
    struct stat st{};
    ASSERT_EQ(::lstat(dir.Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(ReplaceFile, PlantedLinkAtATemporaryNameIsNeverWrittenThrough) {
    // Regression: the converters wrote through the fixed name OUT.tmp, so a
    // link planted there made an import overwrite another file.
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("victim"), "precious");
    for (const std::string planted : {"User.mem.tmp", ".User.mem.tmp", "User.mem~"})
        ASSERT_EQ(::symlink(dir.Path("victim").c_str(), dir.Path(planted).c_str()), 0);
    ReplaceFile(dir.Path("User.mem"), "imported");
    EXPECT_EQ(ReadBytes(dir.Path("victim")), "precious");
    EXPECT_EQ(ReadBytes(dir.Path("User.mem")), "imported");
}

TEST(ReplaceFile, RivalWritersEachLeaveAWholeFile) {
    // Regression: two imports to one output shared a temporary file; the
    // loser reported success while the output held a mix or the other's
    // bytes under its name.
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string out = dir.Path("Chat.mem");
    constexpr int Writers = 4, Rounds = 50;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string bytes(20000 + w, static_cast<char>('a' + w));
            int failures = 0;
            for (int r = 0; r < Rounds; ++r) {
                try {
                    ReplaceFile(out, bytes);
                } catch (...) {
                    ++failures;
                }
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    const std::string content = ReadBytes(out);
    ASSERT_FALSE(content.empty());
    const int w = content[0] - 'a';
    ASSERT_TRUE(w >= 0 && w < Writers);
    EXPECT_EQ(content, std::string(20000 + w, content[0])) << "one writer's whole content";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Chat.mem"}) << "no temporary file stays";
}
}  // namespace
