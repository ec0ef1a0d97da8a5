// The lock that running copies take on a shared file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "support/FileFaults.h"
#include "support/TestFiles.h"

namespace {
TEST(FileLock, ASecondHolderWaitsAndGivesUpWithAReasonWhileTheFirstHoldsIt) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string file = dir.Path("User.mem");
    // Held in an optional so that reset() can release the first lock partway through the test.
    std::optional<TFileLock> first(std::in_place, file);
    ASSERT_TRUE(first->Held());
    EXPECT_TRUE(Exists(file + ".lock"));
    EXPECT_FALSE(Exists(file)) << "the lock makes nothing but its own file";
    try {
        // With the first lock still held, this second lock on the same file must throw EFOpenError
        // naming the lock file and its reason rather than being taken.
        const TFileLock second(file, 50);
        FAIL() << "taken twice";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Path, file + ".lock");
        EXPECT_EQ(e.Reason(), "locked by another running copy");
    }
    // Once the first lock is released, a new lock on the same path is held again.
    first.reset();
    const TFileLock again(file, 50);
    EXPECT_TRUE(again.Held());
    EXPECT_TRUE(Exists(file + ".lock")) << "the lock file stays for the next holder";
}

TEST(FileLock, AFolderThatRefusesTheLockFileLeavesItUnheldAndSaysNothing) {
    TTempDir dir{TTempDir::ECwd::Keep};
    // Each of these errors at opening the lock file leaves the lock unheld, with no exception,
    // unlike a lock already held elsewhere.
    for (const int err : {EACCES, EPERM, EROFS}) {
        TScopedFileFaults faults;
        faults.Fail(TFileCall::Open, "User.mem.lock", err);
        const TFileLock lock(dir.Path("User.mem"));
        EXPECT_FALSE(lock.Held()) << err;
    }
}

TEST(FileLock, ALinkOrAFolderUnderTheLocksNameIsRefusedAndNothingIsMadeThroughIt) {
    TTempDir dir{TTempDir::ECwd::Keep};
    // A folder under the lock file's name makes the constructor throw; this part runs before the
    // skip, so it is checked on every platform.
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir.Path("Unanswered.txt.lock"))));
    EXPECT_THROW(TFileLock(dir.Path("Unanswered.txt")), EFOpenError);
    VELMORA_SKIP_ON_WINDOWS("symbolic links need a privilege");
    std::filesystem::create_symlink(FsPath(dir.Path("elsewhere")), FsPath(dir.Path("User.mem.lock")));
    EXPECT_THROW(TFileLock(dir.Path("User.mem")), EFOpenError);
    // The link's target must not have been created through the link.
    EXPECT_FALSE(Exists(dir.Path("elsewhere")));
}

}  // namespace
