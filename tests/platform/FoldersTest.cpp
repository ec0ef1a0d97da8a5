// Making the program's folders: missing parents made private, and what
// stands in the way named by the system's reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/Folders.h"
#include "support/TestFiles.h"

namespace {
TEST(Folders, MissingParentsAreMadePrivateAndAnExistingFolderIsKept) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string deep = dir.Path("a/b/velmora");
    EXPECT_EQ(MakeFolder(deep), "");
#ifndef _WIN32  // no permission bits there: a new folder gets its parent's access list
    for (const char* made : {"a", "a/b", "a/b/velmora"}) EXPECT_EQ(PermissionBits(dir.Path(made)), 0700u) << made;
#endif
    dir.Write("a/b/velmora/User.mem", "kept");
    EXPECT_EQ(MakeFolder(deep), "") << "an existing folder is fine";
    EXPECT_EQ(dir.Read("a/b/velmora/User.mem"), "kept");
    EXPECT_TRUE(IsWritableFolder(deep));
}

TEST(Folders, AFileInTheWayIsNamedByTheSystemsReason) {
    TTempDir dir{TTempDir::ECwd::Keep};
    dir.Write("file", "x");
#ifdef _WIN32  // the system's own wording, in its language
    EXPECT_NE(MakeFolder(dir.Path("file")), "");
    EXPECT_NE(MakeFolder(dir.Path("file/velmora")), "");
#else
    EXPECT_EQ(MakeFolder(dir.Path("file")), "Not a directory");
    EXPECT_EQ(MakeFolder(dir.Path("file/velmora")), "Not a directory");
#endif
    EXPECT_EQ(dir.Read("file"), "x");
    EXPECT_FALSE(IsWritableFolder(dir.Path("missing")));
}
}  // namespace
