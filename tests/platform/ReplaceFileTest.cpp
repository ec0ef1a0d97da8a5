// Replacing a whole file: what a replacement keeps, what it refuses, and
// what planted names and rival writers cannot do to it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/ReplaceFile.h"
#include "platform/RewriteFile.h"
#include "support/FileFaults.h"
#include "support/TestFiles.h"

namespace {
TEST(ReplaceFile, KeepsPermissionsAndGivesNewFilesTheUmask) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no permission bits or umask there");
#else
    // Regression: converting a 0600 file in place left it 0644.
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string secret = dir.Path("User.mem");
    WriteBytes(secret, "old");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ReplaceFile(secret, "new");
    EXPECT_EQ(ReadBytes(secret), "new");
    EXPECT_EQ(PermissionBits(secret), 0600u) << "regression: converting a 0600 file in place left it 0644";

    const mode_t old = ::umask(027);
    ReplaceFile(dir.Path("fresh"), "x");
    ::umask(old);
    EXPECT_EQ(PermissionBits(dir.Path("fresh")), 0640u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"User.mem", "fresh"})) << "no temporary file stays";
#endif
}

TEST(ReplaceFile, RefusalsLeaveTheFileAndTheFolderAsTheyWere) {
    // Regression: a read-only output was replaced by a writable file.
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("readonly"), "keep");
    MakeReadOnly(dir.Path("readonly"));
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir.Path("folder"))));
    std::vector<std::string> names = {"readonly", "folder", "no-such-folder/file"};
#ifndef _WIN32  // symbolic links need a privilege there
    ASSERT_EQ(::symlink("missing-target", dir.Path("dangling").c_str()), 0);
    names.push_back("dangling");
#endif
    const std::vector<std::string> before = dir.Names();
    for (const std::string& name : names) {
        try {
            ReplaceFile(dir.Path(name), "new");
            ADD_FAILURE() << name << " was replaced";
        } catch (const EFReplaceError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.Path(name)) << name;
        }
    }
    EXPECT_EQ(ReadBytes(dir.Path("readonly")), "keep")
        << "regression: a read-only output was replaced by a writable file";
    EXPECT_EQ(PermissionBits(dir.Path("readonly")), 0444u);
    EXPECT_EQ(dir.Names(), before);
}

TEST(ReplaceFile, ALinkStaysALinkToTheReplacedFile) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("symbolic links need a privilege there");
#else
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("real"), "old");
    ASSERT_EQ(::symlink("real", dir.Path("link").c_str()), 0);
    ReplaceFile(dir.Path("link"), "new");
    EXPECT_EQ(ReadBytes(dir.Path("real")), "new");
    struct stat st{};
    ASSERT_EQ(::lstat(dir.Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
}

TEST(ReplaceFile, PlantedLinkAtATemporaryNameIsNeverWrittenThrough) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("symbolic links need a privilege there");
#else
    // Regression: the converters wrote through the fixed name OUT.tmp, so a
    // link planted there made an import overwrite another file.
    TTempDir dir{TTempDir::ECwd::Keep};
    WriteBytes(dir.Path("victim"), "precious");
    for (const std::string planted : {"User.mem.tmp", ".User.mem.tmp", "User.mem~"})
        ASSERT_EQ(::symlink(dir.Path("victim").c_str(), dir.Path(planted).c_str()), 0);
    ReplaceFile(dir.Path("User.mem"), "imported");
    EXPECT_EQ(ReadBytes(dir.Path("victim")), "precious");
    EXPECT_EQ(ReadBytes(dir.Path("User.mem")), "imported");
#endif
}

TEST(ReplaceFile, RivalWritersEachLeaveAWholeFile) {
    // Regression: two imports to one output shared a temporary file; the
    // loser reported success while the output held a mix or the other's
    // bytes under its name.
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string out = dir.Path("Chat.mem");
    constexpr int Writers = 4, Rounds = 50;
#ifdef _WIN32
    // No fork there: the writers are threads, each replacing as a separate
    // program would (every call opens, writes and renames on its own).
    std::vector<std::thread> threads;
    std::vector<int> failures(Writers, 0);
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            const std::string bytes(20000 + w, static_cast<char>('a' + w));
            for (int r = 0; r < Rounds; ++r) {
                try {
                    ReplaceFile(out, bytes);
                } catch (...) {
                    ++failures[w];
                }
            }
        });
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < Writers; ++w) EXPECT_EQ(failures[w], 0) << "writer " << w << " failed";
#else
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
#endif
    const std::string content = ReadBytes(out);
    ASSERT_FALSE(content.empty());
    const int w = content[0] - 'a';
    ASSERT_TRUE(w >= 0 && w < Writers);
    EXPECT_EQ(content, std::string(20000 + w, content[0])) << "one writer's whole content";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Chat.mem"}) << "no temporary file stays";
}

// Each file call of a write failing in turn, until one run makes no call
// fail: after every failure the folder holds what it held before.
void EachCallFailing(const TTempDir& dir, const std::function<void()>& write, const char* what) {
    const std::vector<std::string> before = dir.Names();
    for (std::size_t failAt = 1;; ++failAt) {
        std::vector<std::pair<TFileCall, std::string>> seen;
        bool threw = false;
        {
            TScopedFileFaults faults;
            faults.FailAt = failAt;
            try {
                write();
            } catch (const std::exception&) {
                threw = true;
            }
            seen = faults.Seen;
        }
        if (failAt > seen.size()) {
            EXPECT_FALSE(threw) << what << ": failed without a fault";
            break;
        }
        const std::string where = std::string(what) + ", call " + std::to_string(failAt) + " on " +
                                  seen[failAt - 1].second;
        // A failed folder sync leaves the written file in place; that call
        // alone may pass.
        if (seen[failAt - 1].first == TFileCall::Sync && seen[failAt - 1].second == dir.Path()) continue;
        if (seen[failAt - 1].first == TFileCall::Open && seen[failAt - 1].second == dir.Path()) continue;
        if (!threw) continue;  // a call whose failure is borne (a chown, say)
        EXPECT_EQ(dir.Names(), before) << where << ": a temporary file stayed, or the target changed";
    }
}

TEST(ReplaceFile, AnyFailingCallLeavesTheOriginalAndNoTemporaryFile) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string path = dir.Path("velmora.ini");
    WriteBytes(path, "old");
    EachCallFailing(dir, [&] {
        ReplaceFile(path, "new content");
        EXPECT_EQ(ReadBytes(path), "new content");
        WriteBytes(path, "old");
    }, "replace");
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST(CutParts, AnyFailingCallLeavesTheOriginalAndNoTemporaryFile) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string path = dir.Path("User.mem");
    const std::string old = "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n\r\n\r\ne\r\nf\r\n";
    WriteBytes(path, old);
    const std::vector<TFileCut> middle{{10, "\r\n\r\nc\r\nd\r\n"}}, end{{20, "\r\n\r\ne\r\nf\r\n"}};
    CutParts(path, {});  // the lock file, which stays, is there before the count
    for (const auto* parts : {&middle, &end}) {
        EachCallFailing(dir, [&] {
            EXPECT_EQ(ReadBytes(path), old) << "a failure changed the file";
            EXPECT_EQ(CutParts(path, *parts), TCutResult::Cut);
            EXPECT_EQ(ReadBytes(path).size(), old.size() - 10);
            WriteBytes(path, old);
        }, parts == &middle ? "a copy" : "a cut in place");
    }
    EXPECT_EQ(ReadBytes(path), old);
}

TEST(ReplaceFileWith, AFailingReaderLeavesTheOriginalAndNoTemporaryFile) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string path = dir.Path("User.mem");
    WriteBytes(path, "old");
    EXPECT_THROW(ReplaceFileWith(path, [](const TPutBytes& put) {
                     put("new", 3);
                     throw std::runtime_error("the source could not be read");
                 }), std::runtime_error);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"User.mem"});
}

TEST(CreateFileWhole, MakesANewFileWholeAndKeepsOneThatIsThere) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string path = dir.Path("velmora.ini");
#ifdef _WIN32  // no umask there
    EXPECT_TRUE(CreateFileWhole(path, "[Main]\r\n"));
#else
    const mode_t old = ::umask(027);
    EXPECT_TRUE(CreateFileWhole(path, "[Main]\r\n"));
    ::umask(old);
    EXPECT_EQ(PermissionBits(path), 0640u);
#endif
    EXPECT_EQ(ReadBytes(path), "[Main]\r\n");
    // Another running copy made it first: its file stays.
    EXPECT_FALSE(CreateFileWhole(path, "other"));
    EXPECT_EQ(ReadBytes(path), "[Main]\r\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"velmora.ini", "velmora.ini.lock"}))
        << "no temporary file stays, only the lock file";

    try {
        CreateFileWhole(dir.Path("missing/velmora.ini"), "x");
        ADD_FAILURE() << "created in a missing folder";
    } catch (const EFWriteError& e) {
        EXPECT_EQ(e.Errno, ENOENT);
        EXPECT_EQ(e.Reason(), SystemErrorText(ENOENT, NativeErrorFor(ENOENT)));
    }

    std::remove(path.c_str());
    EachCallFailing(dir, [&] {
        EXPECT_TRUE(CreateFileWhole(path, "made"));
        EXPECT_EQ(ReadBytes(path), "made");
        std::remove(path.c_str());
    }, "create");
}
}  // namespace
