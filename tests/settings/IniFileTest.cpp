// The ini file: reading rules, where writes go, what they keep, and refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/FileFaults.h"
#include "support/TestFiles.h"
#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/ReadFile.h"

namespace {

// Each test works on test.ini inside its own temporary folder, so files and lock files left by one
// test never reach another.
class IniFileTest : public ::testing::Test {
protected:
    TTempDir Dir{TTempDir::ECwd::Keep};
    std::string Path = Dir.Path("test.ini");
};

// Every kind of line the reader has to tell apart.
const std::string kReadFixture =
    "; comment=not a key\r\n"
    "stray=before any section\r\n"
    "[Main]\r\n"
    "Plain=abc\r\n"
    "  Spaced   =   padded value  \t\r\n"
    "DQuoted=\"  in quotes  \"\r\n"
    "SQuoted='single'\r\n"
    "Mismatched=\"half'\r\n"
    "Lone=\"\r\n"
    "Inner=a \"b\" c\r\n"
    "TwoPairs=\"a\" \"b\"\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Equals=a=b\r\n"
    "no equals sign here\r\n"
    "  ; Indented=comment\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[ Spaced Section ]\r\n"
    "k=spaced\r\n"
    "[main]\r\n"
    "Plain=from the second Main\r\n"
    "OnlyInSecond=x\r\n";

// Names in a folder, sorted; empty when it is no folder.
std::vector<std::string> NamesIn(const std::string& folder) {
    // The error_code form keeps a missing folder, or a path that is a file, from throwing: the
    // iterator yields nothing and the list stays empty.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(folder), ec))
        names.push_back(Utf8Path(e.path().filename()));
    // Sorting makes the lists taken before and after a write comparable, whatever order the
    // directory yields.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Lookups ignore ASCII case and surrounding blanks in both the section and the key, and header
// names are trimmed as well. A value is trimmed, then loses one matching pair of single or double
// quotes that encloses all of it; "\"a\" \"b\"" loses only its outer pair, while a lone or
// mismatched quote stays. These lines are never keys: lines starting with ';' after blanks, lines
// with no '=', and lines before the first header. The first of two equal keys wins, and a second
// section with the same name is never read.
TEST_F(IniFileTest, ReadsValuesByTheProfileRules) {
    WriteBytes(Path, kReadFixture);
    const TIniFile ini(Path);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Main", "Plain", "abc"},
        {"MAIN", "plain", "abc"},
        {" Main\t", "  Plain ", "abc"},  // names asked for are trimmed too
        {"Main", "Spaced", "padded value"},
        {"Main", "DQuoted", "  in quotes  "},
        {"Main", "SQuoted", "single"},
        {"Main", "Mismatched", "\"half'"},
        {"Main", "Lone", "\""},
        {"Main", "Inner", "a \"b\" c"},
        {"Main", "TwoPairs", "a\" \"b"},
        {"Main", "Empty", ""},
        {"Main", "Blank", ""},
        {"Main", "Equals", "a=b"},
        {"Main", "Dup", "first"},
        {"Main", "; comment", "<default>"},
        {"Main", "; Indented", "<default>"},
        {"Main", "no equals sign here", "<default>"},
        {"Main", "Missing", "<default>"},
        {"Main", "OnlyInSecond", "<default>"},  // the second [main] is never read
        {"", "stray", "<default>"},
        {"Spaced Section", "K", "spaced"},
        {"Other", "Plain", "<default>"},
    };
    // No fixture value holds "<default>", so a key that is wrongly found shows up as a different
    // string.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
            << "[" << c.section << "] " << c.key;
}

// Both LF and lone CR files are read like CR LF. The last line has no break at all, so the end of
// the file must also end a line.
TEST_F(IniFileTest, ReadsLfAndLoneCrLinesLikeCrLf) {
    for (const std::string eol : {"\n", "\r"}) {
        WriteBytes(Path, "[A]" + eol + "k=v" + eol + "[B]" + eol + "k=w");
        const TIniFile ini(Path);
        EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
        EXPECT_EQ(ini.ReadString("B", "k", ""), "w");
    }
}

// In Windows-1251 text, Cyrillic names also match without regard to case, Ё and ё included, while
// different letters stay different. The write finds the existing header and key and keeps their
// spelling as in the file; only the value changes.
TEST_F(IniFileTest, MatchesCyrillicNamesWithoutRegardToCase) {
    const std::string upper = Utf8ToCp1251("Style.СВОЙ ЁЖ");
    const std::string lower = Utf8ToCp1251("style.свой ёж");
    WriteBytes(Path, "[" + upper + "]\r\nPanel=1\r\n");
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString(lower, "PANEL", ""), "1");
    EXPECT_FALSE(SameIniName(Utf8ToCp1251("свой"), Utf8ToCp1251("своя")));
    ini.WriteString(lower, "panel", "2");
    EXPECT_EQ(ReadBytes(Path), "[" + upper + "]\r\nPanel=2\r\n");
}

// Integers follow the TryStrToInt rule after the value is read as a string, so quotes go first
// ("\"7\"" gives 7), and anything the rule rejects, such as an overflow, a word or a fraction,
// gives the default. In these cases ReadBool is false for 0 and true for other integers. A
// non-integer gives the default, which the last check shows with a false default.
TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
    WriteBytes(Path,
               "[N]\r\ndec=-42\r\nhex=$1F\r\nx=x10\r\nzx=0x10\r\nquoted=\"7\"\r\nbig=2147483648\r\n"
               "word=yes\r\nzero=0\r\ntwo=2\r\nempty=\r\nfrac=1.0\r\n");
    const TIniFile ini(Path);
    struct Case {
        const char* key;
        std::int32_t integer;  // with default -9
        int boolean;           // with default true: 1 true, 0 false
    };
    const Case cases[] = {
        {"dec", -42, 1},  {"hex", 31, 1},       {"x", 16, 1},     {"zx", 16, 1},
        {"quoted", 7, 1}, {"big", -9, 1},       {"word", -9, 1},  {"zero", 0, 0},
        {"two", 2, 1},    {"empty", -9, 1},     {"frac", -9, 1},  {"missing", -9, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger("N", c.key, -9), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("N", c.key, true), c.boolean == 1) << c.key;
    }
    EXPECT_FALSE(ini.ReadBool("N", "word", false));
}

// ReadSection lists key names as spelled in the file and in file order, from the first matching
// section only. Comment lines are skipped, and a key repeated in another case is listed once,
// under its first spelling. ValueExists also looks only at the first matching section, so "5" from
// [l] is not found.
TEST_F(IniFileTest, ListsTheKeysOfTheFirstSectionOnce) {
    WriteBytes(Path, "[L]\r\n1=a\r\n;2=c\r\n0=b\r\nX=1\r\nx=2\r\n\r\n[l]\r\n5=e\r\n");
    const TIniFile ini(Path);
    EXPECT_EQ(ini.ReadSection("l"), (std::vector<std::string>{"1", "0", "X"}));
    EXPECT_TRUE(ini.ReadSection("none").empty());
    EXPECT_TRUE(ini.SectionExists("L"));
    EXPECT_FALSE(ini.SectionExists("M"));
    EXPECT_TRUE(ini.ValueExists("L", "x"));
    EXPECT_FALSE(ini.ValueExists("L", "5"));
}

// A missing path and a folder both read as an empty file: every read returns its default. The last
// check of the first part shows that reading never creates the file.
TEST_F(IniFileTest, MissingOrUnreadableFileReadsAsDefaults) {
    TIniFile missing(Dir.Path("missing.ini"));
    EXPECT_EQ(missing.ReadString("A", "k", "d"), "d");
    EXPECT_EQ(missing.ReadInteger("A", "k", 5), 5);
    EXPECT_TRUE(missing.ReadSection("A").empty());
    EXPECT_FALSE(Exists(Dir.Path("missing.ini")));

    std::filesystem::create_directory(Dir.Path("folder.ini"));
    TIniFile folder(Dir.Path("folder.ini"));
    EXPECT_EQ(folder.ReadString("A", "k", "d"), "d");
}

// Each case starts from exact bytes and checks the exact bytes after one write. An existing key
// keeps its line and its text up to and including '=', but its old value and trailing blanks are
// replaced. A new key goes right after the last key of the first matching section, or right after
// its header when it has none, before any comment or blank lines. A new section is appended after
// one blank line, and a break is added first when the last line has none. New lines end in CR LF
// even in an LF file, while existing LF breaks stay.
TEST_F(IniFileTest, WritesChangeOnlyTheirOwnBytes) {
    struct Case {
        const char* name;
        std::string before;  // "<none>": no file
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"first write creates the file", "<none>", "Main", "a", "1", "[Main]\r\na=1\r\n"},
        {"key replaced in place", "[S]\r\nx=1\r\nk=old\r\ny=2\r\n", "S", "k", "new",
         "[S]\r\nx=1\r\nk=new\r\ny=2\r\n"},
        {"spelling up to '=' kept", "[S]\r\n  KEY = old  \r\n", "s", "key", "v", "[S]\r\n  KEY =v\r\n"},
        {"new key after the last key", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key under a bare header", "[A]\r\n; note\r\n[B]\r\n", "A", "k", "v",
         "[A]\r\nk=v\r\n; note\r\n[B]\r\n"},
        {"new key after an unterminated last line", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"new section at the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after an unterminated line", "[A]\r\nx=1", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after a blank line", "[A]\r\nx=1\r\n\r\n", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"empty file", "", "B", "k", "v", "[B]\r\nk=v\r\n"},
        {"LF file keeps its LFs", "[A]\nx=1\n\n[B]\ny=2\n", "A", "x", "9", "[A]\nx=9\n\n[B]\ny=2\n"},
        {"LF file gets a CR LF line", "[A]\nx=1\n\n[B]\ny=2\n", "B", "z", "1",
         "[A]\nx=1\n\n[B]\ny=2\nz=1\r\n"},
        {"comments survive", "[A]\r\n;k=c\r\nk=1\r\n; tail\r\n", "A", "k", "2",
         "[A]\r\n;k=c\r\nk=2\r\n; tail\r\n"},
        {"first duplicate key written", "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n", "a", "k", "9",
         "[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n"},
        {"new key goes to the first duplicate section", "[A]\r\nk=1\r\n[a]\r\nk=3\r\n", "a", "n", "1",
         "[A]\r\nk=1\r\nn=1\r\n[a]\r\nk=3\r\n"},
        {"lines before any section survive", "; top\r\nstray=1\r\n[A]\r\n", "A", "k", "v",
         "; top\r\nstray=1\r\n[A]\r\nk=v\r\n"},
        {"value written as given", "[A]\r\nk=1\r\n", "A", "k", "\"MS Sans Serif\",10",
         "[A]\r\nk=\"MS Sans Serif\",10\r\n"},
        {"high bytes and odd bytes kept", "[A]\r\n\xC0\xFF=\x01\t\r\nk=1 \r\n", "A", "k", "2",
         "[A]\r\n\xC0\xFF=\x01\t\r\nk=2\r\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Path);
        if (c.before != "<none>") WriteBytes(Path, c.before);
        TIniFile ini(Path);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadBytes(Path), c.after) << c.name;
    }
}

// Integers go out in plain decimal, INT32_MIN included, and booleans as 1 or 0. Four writes that
// start with no file also show that each new key lands after the one written before it.
TEST_F(IniFileTest, WritesIntegersInDecimalAndBooleansAsOneOrZero) {
    TIniFile ini(Path);
    ini.WriteInteger("N", "min", INT32_MIN);
    ini.WriteInteger("N", "color", 16447653);
    ini.WriteBool("N", "on", true);
    ini.WriteBool("N", "off", false);
    EXPECT_EQ(ReadBytes(Path), "[N]\r\nmin=-2147483648\r\ncolor=16447653\r\non=1\r\noff=0\r\n");
}

// The relative name is resolved against the working directory when the object is built, with ".."
// parts removed. Changing the directory back afterwards moves neither FileName nor the place the
// write goes.
TEST_F(IniFileTest, FileNameIsTheFullPath) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    TIniFile ini("sub/../relative.ini");
    std::filesystem::current_path(cwd);  // the name stays fixed after this
    EXPECT_EQ(ini.FileName(), Dir.Path("relative.ini"));
    ini.WriteString("A", "k", "v");
    EXPECT_TRUE(Exists(Dir.Path("relative.ini")));
}

TEST_F(IniFileTest, WriteReplacesTheFileInsteadOfRewritingItInPlace) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("a file held open cannot be replaced by a rename there");
#else
    // A reader that opened the file before the write still sees the complete
    // old content: the new content arrives as a whole new file.
    const std::string before = "[A]\r\nk=1\r\nlong=" + std::string(4000, 'x') + "\r\n";
    WriteBytes(Path, before);
    // The buffer is larger than the file, so a read returning more bytes would show up; resize
    // keeps only what ReadAt returned.
    std::string old(before.size() + 10, '\0');
    {
        // The reader opens the file before the write but reads only after it. A write made in
        // place in the same file would show it the new bytes or a mix of both.
        const TReadFile reader(Path);
        TIniFile ini(Path);
        ini.WriteString("A", "k", "2");
        old.resize(reader.ReadAt(old.data(), old.size(), 0));
    }
    EXPECT_EQ(old, before);
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
    // Besides the ini file, only its lock file may remain in the folder.
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"test.ini", "test.ini.lock"}));  // no temporary left behind
#endif
}

// The write goes through the symbolic link to its target. The link stays a link, the target gets
// the new bytes and keeps its 0640 permission bits, and the lock file is made beside the target,
// not beside the link.
TEST_F(IniFileTest, WriteKeepsPermissionsAndSymbolicLinks) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no permission bits or symbolic links to keep");
#else
    WriteBytes(Path, "[A]\r\nk=1\r\n");
    ::chmod(Path.c_str(), 0640);
    std::filesystem::create_symlink("test.ini", Dir.Path("link.ini"));
    TIniFile viaLink(Dir.Path("link.ini"));
    viaLink.WriteString("A", "k", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.Path("link.ini")));
    EXPECT_EQ(ReadBytes(Path), "[A]\r\nk=2\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(Path.c_str(), &st), 0);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file type
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"link.ini", "test.ini", "test.ini.lock"}))
        << "the lock beside the file the link leads to, which every name of it shares";
#endif
}

// Each case makes writing impossible in a different way. Both kinds of write, replacing a line and
// adding a section, must throw EIniWriteError naming the absolute path. A regular file's bytes
// must stay unchanged, and no new name may appear beside it except a lock file.
TEST_F(IniFileTest, RefusedWriteThrowsAndKeepsTheFileByteForByte) {
    const std::string content = "; keep me\r\n[A]\r\nk=1\r\n\r\n[B]\nx = y \n";
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> arrange;
    };
    const std::string sub = Dir.Path("sub");
    const Case cases[] = {
        {"read-only file", Path, [&] { MakeReadOnly(Path); }},
#ifndef _WIN32  // a folder's read-only attribute keeps nobody from writing in it there
        {"read-only folder", sub + "/test.ini",
         [&] {
             std::filesystem::create_directory(sub);
             WriteBytes(sub + "/test.ini", content);
             MakeReadOnly(sub);
         }},
#endif
        {"missing folder", Dir.Path("nowhere/test.ini"), [] {}},
        {"folder path is a file", Dir.Path("plain/test.ini"), [&] { WriteBytes(Dir.Path("plain"), "x"); }},
        {"path is a folder", Dir.Path("folder.ini"),
         [&] { std::filesystem::create_directory(Dir.Path("folder.ini")); }},
#ifndef _WIN32  // symbolic links need a privilege there
        {"dangling link", Dir.Path("dangling.ini"),
         [&] { std::filesystem::create_symlink("gone.ini", Dir.Path("dangling.ini")); }},
#endif
    };
    for (const auto& c : cases) {
        // Path is rewritten on every pass, and MakeWritable at the end of the loop undoes the
        // read-only case so the next pass can write it again.
        WriteBytes(Path, content);
        c.arrange();
        const std::string folder = ExtractFileDir(c.path);
        // Names are taken before the object is built, so any file made by the constructor or by
        // the writes counts as new.
        const auto namesBefore = NamesIn(folder);
        TIniFile ini(c.path);
        // The unary plus turns each captureless lambda into a plain function pointer, so both have
        // one type and fit in one initializer list.
        for (auto write : {+[](TIniFile& f) { f.WriteString("A", "k", "2"); },
                           +[](TIniFile& f) { f.WriteString("New", "k", "2"); }}) {
            try {
                write(ini);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EIniWriteError& e) {
                // Both writes must give the same message, built from the absolute form of the path
                // as it was given.
                EXPECT_STREQ(e.what(), ("Unable to write to " + AbsolutePath(c.path)).c_str()) << c.name;
            }
        }
        // Only a path that is still a regular file has bytes to compare; the missing-folder,
        // folder and dangling-link cases have none.
        if (std::filesystem::is_regular_file(FsPath(c.path))) {
            EXPECT_EQ(ReadBytes(c.path), content) << c.name;
        }
        // No temporary left beside it (the lock file may stay: it is kept for every copy).
        auto namesAfter = NamesIn(folder);
        // Only lock files that were not there before are dropped from the comparison, so any other
        // new name, such as a leftover temporary file, makes the lists differ.
        std::erase_if(namesAfter, [&](const std::string& n) {
            return n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0 &&
                   std::find(namesBefore.begin(), namesBefore.end(), n) == namesBefore.end();
        });
        EXPECT_EQ(namesAfter, namesBefore) << c.name;
        MakeWritable(Path);
    }
}

// Values with CR, LF or NUL, keys with '=', and section names with ']' or a line break are refused
// with std::invalid_argument before anything is written. Each would change how the file splits
// into lines, keys or headers, and the final check shows the file unchanged.
TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    WriteBytes(Path, "[A]\r\nk=1\r\n");
    TIniFile ini(Path);
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"A", "k", "two\r\nlines"}, {"A", "k", "lf\n"},       {"A", "k", std::string("nul\0", 4)},
        {"A", "k=", "v"},           {"A]", "k", "v"},         {"A\n", "k", "v"},
    };
    for (const auto& c : cases) EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), std::invalid_argument);
    EXPECT_EQ(ReadBytes(Path), "[A]\r\nk=1\r\n");
}

namespace {
TEST_F(IniFileTest, KeyNamesThatReadAsACommentOrASectionAreRefused) {
    // Regression: (found by fuzzing) a key starting with ';' or '[' was
    // written, never read back, and each write added one more line.
    WriteBytes(Path, "[A]\r\nk=1\r\n");
    // A key that starts with ';' or '[', after any leading blanks, is refused like the names
    // above.
    TIniFile ini(Path);
    for (const std::string key : {";k", "  ;k", "[k", "\t[k]", ";", "["})
        EXPECT_THROW(ini.WriteString("A", key, "v"), std::invalid_argument) << key;
    EXPECT_EQ(ReadBytes(Path), "[A]\r\nk=1\r\n");
    // Inside a name both are ordinary characters.
    for (const std::string key : {"k;", "k[x]", "a ;b"}) {
        // Each of these keys is written and then read back, so a key that could not be found again
        // fails here.
        ini.WriteString("A", key, "v");
        EXPECT_EQ(ini.ReadString("A", key, "missing"), "v") << key;
    }
}

// Each change comes between reads of the same object with no delay in between. The same-size
// rewrite and the same-size rename keep the length unchanged, so the reader cannot tell these
// changes by size alone. Deleting and then recreating the file checks both ways between a missing
// file and a present one.
TEST_F(IniFileTest, ReadsSeeEveryChangeAnotherProgramMakes) {
    // Reads keep the parsed file; each of these changes must still show at
    // the next read, however soon after the last one it comes.
    WriteBytes(Path, "[A]\r\nk=1\r\n");
    const TIniFile ini(Path);
    ASSERT_EQ(ini.ReadString("A", "k", ""), "1");
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string expected;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [&] { WriteBytes(Path, "[A]\r\nk=2\r\n"); }, "2"},
        {"rewritten in place, longer", [&] { WriteBytes(Path, "[A]\r\nk=three\r\n"); }, "three"},
        {"replaced by a rename, same size",
         [&] {
             WriteBytes(Dir.Path("other"), "[A]\r\nk=thre4\r\n");
             std::filesystem::rename(Dir.Path("other"), Path);
         },
         "thre4"},
        {"written through another object", [&] { TIniFile(Path).WriteString("A", "k", "5"); }, "5"},
        {"deleted", [&] { std::filesystem::remove(Path); }, "default"},
        {"created again", [&] { WriteBytes(Path, "[A]\r\nk=6\r\n"); }, "6"},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(ini.ReadString("A", "k", "default"), c.expected) << c.name;
        // The second read shows that the first did not keep a stale copy that would come back
        // later.
        EXPECT_EQ(ini.ReadString("A", "k", "default"), c.expected) << c.name << ", read again";
    }
}

// TScopedFileFaults records the file calls made while it lives, and counting the Open calls shows
// how often a read went to disk. With the installed clock at 0, the file's time is later than the
// clock's, so each read opens the file again. With the clock far ahead, the first read parses the
// file and the second reuses it.
TEST_F(IniFileTest, WhetherAParsedFileIsReusedIsToldByTheInstalledClock) {
    // Regression: a turn's file calls depended on the machine's speed (the
    // fault-injection test of a turn missed calls on a loaded machine): a
    // parsed file was trusted once 100 ms old by the real clock, whatever
    // clock the program had installed.
    WriteBytes(Path, "[A]\r\nk=1\r\n");
    const TIniFile ini(Path);
    TManualClock clock;
    SetClock(&clock);
    const auto opensOfTwoReads = [&] {
        TScopedFileFaults calls;
        EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
        EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
        return std::count_if(calls.Seen.begin(), calls.Seen.end(),
                             [](const auto& call) { return call.first == TFileCall::Open; });
    };
    clock.Wall = 0;  // the file is younger than the clock: never trusted
    const auto young = opensOfTwoReads();
    clock.Wall = std::numeric_limits<std::int64_t>::max() / 2;  // long settled
    const auto settled = opensOfTwoReads();
    // The manual clock is removed before the checks, so the clock object never outlives its
    // install.
    SetClock(nullptr);
    EXPECT_EQ(young, 2) << "a file too young to trust is read every time";
    EXPECT_EQ(settled, 1) << "a settled file is read once, then reused";
}

// In this file, "junk" and "not a key" have no '=', so [A] ends up with no keys. The unclosed "[B"
// still opens section B, and the lone "]" is no header and no key. "x=]" is an ordinary key whose
// value is "]".
TEST_F(IniFileTest, LinesWithoutTheirMarkAreReadLikeOtherLines) {
    // Regression: the search for '=' and ']' ran on past the end of the
    // line into the rest of the file (quadratic in the line count); what a
    // line is must depend on that line alone.
    WriteBytes(Path, "[A]\r\njunk\r\n[B\r\nk=1\r\nnot a key\r\n]\r\nx=]\r\n");
    const TIniFile ini(Path);
    EXPECT_EQ(ini.ReadSection("A"), std::vector<std::string>{});
    EXPECT_TRUE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("B", "k", ""), "1");
    EXPECT_EQ(ini.ReadSection("B"), (std::vector<std::string>{"k", "x"}));
    EXPECT_EQ(ini.ReadString("B", "x", ""), "]");
}
}  // namespace
