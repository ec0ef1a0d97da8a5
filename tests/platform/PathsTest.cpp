// Paths by the rules of either system, whichever runs the test: roots,
// folders, last parts and joining, with drive letters, shares and both
// separators on Windows, and '\' as an ordinary character elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "platform/Paths.h"

namespace {
// Root is the byte length of the prefix naming a drive, share or top folder; Dir and Name split
// what follows at the last separator.
struct TPathCase {
    TPathStyle Style;
    const char* Path;
    std::size_t Root;
    bool Absolute;
    const char* Dir;
    const char* Name;
};

// Root lengths count bytes: "C:\\" gives 3, "\\\\server\\share\\" gives 2+6+1+5+1 = 15, and 14
// without its final separator. "c:" and a lone "\\" are roots but not absolute. A root-only folder
// keeps its root, a path with no separator gets ".", and "a//b" loses the doubled separator.
const TPathCase kCases[] = {
    {TPathStyle::Posix, "/home/a/Chat.log", 1, true, "/home/a", "Chat.log"},
    {TPathStyle::Posix, "/Chat.log", 1, true, "/", "Chat.log"},
    {TPathStyle::Posix, "/", 1, true, "/", ""},
    {TPathStyle::Posix, "Chat.log", 0, false, ".", "Chat.log"},
    {TPathStyle::Posix, "a//b", 0, false, "a", "b"},
    {TPathStyle::Posix, "dir\\name", 0, false, ".", "dir\\name"},  // '\' is part of the name
    {TPathStyle::Posix, "/папка/Чат.log", 1, true, "/папка", "Чат.log"},
    {TPathStyle::Windows, "C:\\Users\\Аня\\Chat.log", 3, true, "C:\\Users\\Аня", "Chat.log"},
    {TPathStyle::Windows, "C:/Users/a/Chat.log", 3, true, "C:/Users/a", "Chat.log"},
    {TPathStyle::Windows, "C:\\Chat.log", 3, true, "C:\\", "Chat.log"},
    {TPathStyle::Windows, "c:Chat.log", 2, false, "c:", "Chat.log"},  // relative to drive C's folder
    {TPathStyle::Windows, "\\Chat.log", 1, false, "\\", "Chat.log"},   // relative to the current drive
    {TPathStyle::Windows, "\\\\server\\share\\Velmora\\Chat.log", 15, true, "\\\\server\\share\\Velmora",
     "Chat.log"},
    {TPathStyle::Windows, "\\\\server\\share\\Chat.log", 15, true, "\\\\server\\share\\", "Chat.log"},
    {TPathStyle::Windows, "\\\\server\\share", 14, true, "\\\\server\\share", ""},
    {TPathStyle::Windows, "dir\\sub/Chat.log", 0, false, "dir\\sub", "Chat.log"},
    {TPathStyle::Windows, "Chat.log", 0, false, ".", "Chat.log"},
};

TEST(Paths, RootsFoldersAndNamesByEachSystemsRules) {
    for (const TPathCase& c : kCases) {
        // All cases run in one test, so the trace names the failing case's system and path.
        SCOPED_TRACE(std::string(c.Style == TPathStyle::Posix ? "posix " : "windows ") + c.Path);
        EXPECT_EQ(PathRootLength(c.Path, c.Style), c.Root);
        EXPECT_EQ(IsAbsolutePath(c.Path, c.Style), c.Absolute);
        EXPECT_EQ(ExtractFileDir(c.Path, c.Style), c.Dir);
        EXPECT_EQ(ExtractFileName(c.Path, c.Style), c.Name);
    }
}

// A separator is added only where Dir neither ends in one nor is empty or a bare drive. On Windows
// it matches the one Dir used last, otherwise "\\". On Posix it is "/", so "dir\\" gains one.
TEST(Paths, JoiningKeepsOneSeparatorAndThePathsOwnKind) {
    struct TCase {
        TPathStyle Style;
        const char* Dir;
        const char* Name;
        const char* Joined;
    };
    const TCase cases[] = {
        {TPathStyle::Posix, "/home/a", "Chat.log", "/home/a/Chat.log"},
        {TPathStyle::Posix, "/", "Chat.log", "/Chat.log"},
        {TPathStyle::Posix, "", "Chat.log", "Chat.log"},
        {TPathStyle::Posix, "dir\\", "x", "dir\\/x"},
        {TPathStyle::Windows, "C:\\Users\\a", "Chat.log", "C:\\Users\\a\\Chat.log"},
        {TPathStyle::Windows, "C:\\Users/a", "Chat.log", "C:\\Users/a/Chat.log"},  // the separator used last
        {TPathStyle::Windows, "C:\\", "Chat.log", "C:\\Chat.log"},
        {TPathStyle::Windows, "C:", "Chat.log", "C:Chat.log"},
        {TPathStyle::Windows, "Velmora", "velmora.ini", "Velmora\\velmora.ini"},
        {TPathStyle::Windows, "\\\\server\\share", "Chat.mem", "\\\\server\\share\\Chat.mem"},
    };
    for (const TCase& c : cases) EXPECT_EQ(JoinPath(c.Dir, c.Name, c.Style), c.Joined) << c.Dir << " + " << c.Name;
}

// Without a style the running system's rules apply, and "a/.." must resolve away, leaving the
// current folder as the folder.
TEST(Paths, TheSystemsOwnAnswersAreAbsolute) {
    EXPECT_TRUE(IsAbsolutePath(CurrentFolder()));
    EXPECT_TRUE(IsAbsolutePath(ExecutablePath()));
    const std::string full = AbsolutePath("a/../Chat.log");
    EXPECT_TRUE(IsAbsolutePath(full));
    EXPECT_EQ(ExtractFileName(full), "Chat.log");
    EXPECT_EQ(ExtractFileDir(full), CurrentFolder()) << "'..' taken out";
}
}  // namespace
