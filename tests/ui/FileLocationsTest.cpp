// Where the program keeps its files: the XDG base folders read from the
// environment, the choice between the portable and the installed rule, the
// search for Chat.mem, and what the start makes on disk (folders, the first
// settings) and reports. Everything lives in a temporary folder: the
// "executable" is a path in it, the base folders are folders in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TestFiles.h"
#include "ui/core/BaseDirs.h"
#include "ui/core/FileLocations.h"

namespace fs = std::filesystem;

namespace {
TBaseDirs BaseFrom(const std::map<std::string, std::string>& env) {
    // Replaces the process environment with a map. A missing key gives nullptr, as for an unset
    // variable. The returned pointers stay valid while env lives, which covers the call.
    return XdgBaseDirs([&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(XdgBaseDirs, UnsetEmptyOrRelativeValuesGiveTheDefaults) {
    const std::vector<std::string> usrDefault = {"/usr/local/share", "/usr/share"};
    struct TCase {
        std::map<std::string, std::string> Env;
        std::string Config, Data;
        std::vector<std::string> Dirs;
    } cases[] = {
        {{{"HOME", "/h"}}, "/h/.config", "/h/.local/share", usrDefault},
        {{{"HOME", "/h/"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}},
         "/h/.config", "/h/.local/share", usrDefault},
        {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel/c"}, {"XDG_DATA_HOME", "./d"}, {"XDG_DATA_DIRS", "x:y"}},
         "/h/.config", "/h/.local/share", usrDefault},
        {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c//"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_DATA_DIRS", "/x/:rel::/y"}},
         "/c", "/d", {"/x", "/y"}},
        {{{"HOME", "/"}}, "/.config", "/.local/share", usrDefault},
    };
    for (const TCase& c : cases) {
        const TBaseDirs dirs = BaseFrom(c.Env);
        EXPECT_EQ(dirs.ConfigHome, c.Config);
        EXPECT_EQ(dirs.DataHome, c.Data);
        EXPECT_EQ(dirs.DataDirs, c.Dirs);
    }
}

TEST(XdgBaseDirs, WithoutAUsableHomeTheAccountsHomeIsUsed) {
    for (const std::map<std::string, std::string>& env :
         {std::map<std::string, std::string>{}, {{"HOME", "relative"}}}) {
        // The account's home differs per machine, so only the shape is checked: absolute and
        // ending in "/.config".
        const TBaseDirs dirs = BaseFrom(env);
        ASSERT_FALSE(dirs.ConfigHome.empty());
        EXPECT_EQ(dirs.ConfigHome.front(), '/');
        EXPECT_EQ(dirs.ConfigHome.substr(dirs.ConfigHome.size() - 8), "/.config");
    }
}

// A temporary tree: bin/ holds the (pretend) executable, work/ is the
// current folder, home/ the base folders, share/ a system data folder.
class FileLocationsTest : public ::testing::Test {
protected:
    // rel with the system's own separators, as the program joins paths.
    std::string P(std::string rel) const {
        // Expected paths must match character for character with what the program builds, so they
        // use the same separators.
        if (NativePathStyle == TPathStyle::Windows) std::replace(rel.begin(), rel.end(), '/', '\\');
        return Tmp.Path(rel);
    }
    void Put(const std::string& rel, const std::string& bytes = "x") const {
        // Parents are made first, so any nested path can be written in one call. The default
        // content is nonempty because an empty Chat.mem is reported on its own.
        fs::create_directories(fs::path(P(rel)).parent_path());
        Tmp.Write(rel, bytes);
    }
    TFileLocations Locate(bool portable = false) const {
        fs::create_directories(P("work"));
        // bin/velmora need not exist; only its folder is looked at. Base is passed in, so the real
        // environment never matters.
        return LocateFiles(P("bin/velmora"), P("work"), portable, Base);
    }
    TTempDir Tmp;
    // Two system data folders, in search order. The share folder beside bin is searched last, as
    // the executable's own prefix.
    TBaseDirs Base{P("home/config"), P("home/data"), {P("share1"), P("share2")}};
    // CRLF line ends and bytes above 127 let the copy test catch any rewriting of the file.
    const std::string kIni = "[Main]\r\nTeaching=0\r\n\r\n[StyleList]\r\n0=\xC4\xE5\xED\xFC\r\n";
};

TEST_F(FileLocationsTest, AnIniBesideAWritableExecutableMeansPortable) {
    Put("bin/velmora.ini");
    Put("work/Chat.mem");
    // A Chat.mem in the current folder is preferred to the one beside the executable.
    Put("bin/Chat.mem");
    const TFileLocations f = Locate();
    EXPECT_EQ(f.Mode, TFileMode::Portable);
    EXPECT_EQ(f.IniFile, P("bin/velmora.ini"));
    EXPECT_EQ(f.SystemMemory, P("work/Chat.mem"));
    EXPECT_TRUE(f.SystemMemoryFound);
    EXPECT_EQ(f.UserMemory, P("work/User.mem"));
    EXPECT_EQ(f.Log, P("work/Chat.log"));
    EXPECT_TRUE(PrepareFiles(f).Notices.empty());
    // In portable mode, preparing needs no XDG folders and makes none.
    EXPECT_FALSE(fs::exists(P("home"))) << "a portable start makes no XDG folders";
}

TEST_F(FileLocationsTest, PortableSwitchWinsWithoutAnIni) {
    const TFileLocations f = Locate(true);
    EXPECT_EQ(f.Mode, TFileMode::Portable);
    EXPECT_EQ(f.IniFile, P("bin/velmora.ini"));
}

TEST_F(FileLocationsTest, StartedAwayFromItsMemoryUsesTheOneBesideTheExecutable) {
    Put("bin/velmora.ini");
    Put("bin/Chat.mem");
    // A folder named Chat.mem is skipped, so the search moves on to bin.
    fs::create_directories(P("work/Chat.mem"));  // a folder is no memory file
    const TFileLocations f = Locate();
    EXPECT_EQ(f.SystemMemory, P("bin/Chat.mem"));
    EXPECT_TRUE(f.SystemMemoryFound);
    EXPECT_EQ(f.UserMemory, P("work/User.mem")) << "what is learned still goes to the current folder";
}

TEST_F(FileLocationsTest, MemoryFoundNowhereIsReportedOnceWithThePlacesLookedAt) {
    Put("bin/velmora.ini");
    fs::create_directories(P("work/Chat.mem"));
    const TFileLocations f = Locate();
    EXPECT_FALSE(f.SystemMemoryFound);
    // With nothing found, SystemMemory still names the first place searched. The notice lists the
    // places in search order, separated by ", ".
    EXPECT_EQ(f.SystemMemory, P("work/Chat.mem"));
    const TPreparedFiles prepared = PrepareFiles(f);
    ASSERT_EQ(prepared.Notices.size(), 1u);
    const std::string& notice = prepared.Notices[0];
    EXPECT_NE(notice.find("Не найдена память Chat.mem"), std::string::npos) << notice;
    EXPECT_NE(notice.find(P("work/Chat.mem") + ", " + P("bin/Chat.mem")), std::string::npos) << notice;
    // A missing shipped memory does not stop writing the person's files.
    EXPECT_TRUE(prepared.PersonalFilesWritable);
}

TEST_F(FileLocationsTest, InstalledKeepsThePersonsFilesInTheXdgFolders) {
    // No ini beside the executable and no portable switch gives the installed mode.
    const TFileLocations f = Locate();
    EXPECT_EQ(f.Mode, TFileMode::Installed);
    EXPECT_EQ(f.IniFile, P("home/config/velmora/velmora.ini"));
    EXPECT_EQ(f.UserMemory, P("home/data/velmora/User.mem"));
    EXPECT_EQ(f.Log, P("home/data/velmora/Chat.log"));
    EXPECT_EQ(f.MemorySearched,
              (std::vector<std::string>{P("home/data/velmora/Chat.mem"), P("share1/velmora/Chat.mem"),
                                        P("share2/velmora/Chat.mem"), P("share/velmora/Chat.mem")}))
        << "a person's own, the data folders in order, then the executable's own prefix";
}

TEST_F(FileLocationsTest, InstalledMemoryIsTheFirstOfThePlacesThatHoldsOne) {
    struct TCase {
        std::vector<std::string> Present;
        std::string Chosen;
    } cases[] = {
        {{"share/velmora/Chat.mem"}, "share/velmora/Chat.mem"},
        {{"share2/velmora/Chat.mem", "share/velmora/Chat.mem"}, "share2/velmora/Chat.mem"},
        {{"share1/velmora/Chat.mem", "share2/velmora/Chat.mem"}, "share1/velmora/Chat.mem"},
        {{"home/data/velmora/Chat.mem", "share1/velmora/Chat.mem"}, "home/data/velmora/Chat.mem"},
    };
    for (const TCase& c : cases) {
        // Every place is emptied before each case, so the only files present are the ones that
        // case lays out.
        fs::remove_all(P("home"));
        for (const char* d : {"share", "share1", "share2"}) fs::remove_all(P(d));
        for (const std::string& rel : c.Present) Put(rel);
        const TFileLocations f = Locate();
        EXPECT_EQ(f.SystemMemory, P(c.Chosen));
        EXPECT_TRUE(f.SystemMemoryFound);
    }
}

TEST_F(FileLocationsTest, FirstInstalledStartCopiesTheDefaultSettingsByteForByte) {
    Put("share2/velmora/velmora.ini", kIni);
    Put("share2/velmora/Chat.mem");
    const TFileLocations f = Locate();
    EXPECT_EQ(f.DefaultIni, P("share2/velmora/velmora.ini"));
    const TPreparedFiles prepared = PrepareFiles(f);
    // gtest evaluates the message only when the check fails, so front() is reached only when there
    // is a notice.
    EXPECT_TRUE(prepared.Notices.empty()) << prepared.Notices.front();
    EXPECT_TRUE(prepared.PersonalFilesWritable);
    EXPECT_EQ(Tmp.Read("home/config/velmora/velmora.ini"), kIni);
#ifndef _WIN32  // no permission bits there: new folders get the access list of their parent
    // 0700 is owner-only access. It is checked on the velmora folders and on home/data, which was
    // missing and made on the way.
    EXPECT_EQ(PermissionBits(P("home/config/velmora")), 0700u);
    EXPECT_EQ(PermissionBits(P("home/data/velmora")), 0700u);
    EXPECT_EQ(PermissionBits(P("home/data")), 0700u) << "missing parents are made private too";
#endif
    // Settings are written through a temporary file beside the target. Neither that file nor its
    // name pattern may remain, only the ini and its lock file.
    EXPECT_FALSE(fs::exists(FsPath(P("home/config/velmora/.velmora.ini.XXXXXX")))) << "the template itself";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FsPath(P("home/config/velmora"))))
        names.push_back(Utf8Path(e.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"velmora.ini", "velmora.ini.lock"}))
        << "no temporary file is left behind, only the lock file";

    // Later starts keep the person's settings, whatever the default says.
    Put("home/config/velmora/velmora.ini", "[Main]\r\nTeaching=1\r\n");
    Put("share2/velmora/velmora.ini", kIni + "changed");
    EXPECT_TRUE(PrepareFiles(Locate()).Notices.empty());
    EXPECT_EQ(Tmp.Read("home/config/velmora/velmora.ini"), "[Main]\r\nTeaching=1\r\n");
}

TEST_F(FileLocationsTest, MissingOrBrokenDefaultSettingsMeanBuiltInDefaultsSaidOnce) {
    Put("share1/velmora/Chat.mem");
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        std::string Expected;
    } cases[] = {
        {"missing", [] {}, "Не найдены настройки по умолчанию (искал: " + P("share1/velmora/velmora.ini")},
        {"no sections", [this] { Put("share1/velmora/velmora.ini", "junk\r\nkey=value\r\n"); },
         "Настройки по умолчанию " + P("share1/velmora/velmora.ini") + " не годятся"},
        {"a folder", [this] { fs::create_directories(P("share1/velmora/velmora.ini")); },
         "Не найдены настройки по умолчанию"},
    };
    for (const TCase& c : cases) {
        fs::remove_all(P("home"));
        // The ini from the previous case is removed before Arrange, so each case starts with none.
        fs::remove_all(P("share1/velmora/velmora.ini"));
        c.Arrange();
        const TPreparedFiles prepared = PrepareFiles(Locate());
        ASSERT_EQ(prepared.Notices.size(), 1u) << c.Name;
        // rfind with position 0 is a starts-with test. The notice must begin with the case's
        // reason and then mention the built-in settings.
        EXPECT_EQ(prepared.Notices[0].rfind(c.Expected, 0), 0u) << c.Name << ": " << prepared.Notices[0];
        EXPECT_NE(prepared.Notices[0].find("встроенными настройками"), std::string::npos) << c.Name;
        // A broken or missing default is never copied into the person's settings.
        EXPECT_FALSE(fs::exists(P("home/config/velmora/velmora.ini"))) << c.Name;
        EXPECT_TRUE(prepared.PersonalFilesWritable) << c.Name;
    }
}

// The system's reason for a file where a folder should be.
std::string NotAFolder() {
#ifdef _WIN32
    // On Windows the reason comes from SystemErrorText for these codes, so the expected text
    // follows the system's own wording.
    return SystemErrorText(ENOENT, 3 /* path not found */);
#else
    return "Not a directory";
#endif
}

// Also as root: a file where a folder should be cannot be made a folder.
TEST_F(FileLocationsTest, AnUncreatableXdgFolderIsReportedOnceWithItsReason) {
    Put("share1/velmora/Chat.mem");
    Put("share1/velmora/velmora.ini", kIni);
    struct TCase {
        const char* Blocked;
        std::string Notice;
        bool Writable;
        std::string Settings;
    } cases[] = {
        {"home/data",
         "Не удалось создать папку " + P("home/data/velmora") +
             ": " + NotAFolder() + ". Журнал и обучение отключены до следующего запуска.",
         false, kIni},
        {"home/config",
         "Не удалось создать папку настроек " + P("home/config/velmora") +
             ": " + NotAFolder() + ". Работаю со встроенными настройками.",
         true, ""},
    };
    for (const TCase& c : cases) {
        fs::remove_all(P("home"));
        // A file placed where a base folder belongs makes the velmora subfolder impossible to
        // create. Root cannot get around this either.
        Put(c.Blocked, "a file where the folder should be");
        const TPreparedFiles prepared = PrepareFiles(Locate());
        EXPECT_EQ(prepared.Notices, std::vector<std::string>{c.Notice}) << c.Blocked;
        EXPECT_EQ(prepared.PersonalFilesWritable, c.Writable) << c.Blocked;
        // A blocked data folder still lets the settings be copied. A blocked config folder leaves
        // no settings file, so the expected content is empty.
        EXPECT_EQ(Tmp.Read("home/config/velmora/velmora.ini"), c.Settings) << c.Blocked;
    }
}

TEST_F(FileLocationsTest, TheDescriptionNamesTheModeAndTheFourFiles) {
    Put("bin/velmora.ini");
    Put("work/Chat.mem");
    TFileLocations f = Locate();
    // The English text has fixed labels padded to one column, with one line per file after the
    // mode.
    EXPECT_EQ(LocationsText(f), "Mode: portable\n"
                                "  settings:         " + P("bin/velmora.ini") + "\n" +
                                "  shipped memory:   " + P("work/Chat.mem") + "\n" +
                                "  learned memory:   " + P("work/User.mem") + "\n" +
                                "  conversation log: " + P("work/Chat.log") + "\n");
    // Without the ini beside the executable, the next Locate gives the installed mode.
    fs::remove(P("bin/velmora.ini"));
    f = Locate();
    const std::string ru = LocationsTextRu(f);
    EXPECT_EQ(ru.rfind("Режим: установленный\nНастройки: " + P("home/config/velmora/velmora.ini") + "\n", 0), 0u) << ru;
    // In the installed mode, a shipped memory that was not found is marked as such next to the
    // first path searched.
    EXPECT_NE(ru.find("Память: " + P("home/data/velmora/Chat.mem") + " (не найдена)\n"), std::string::npos) << ru;
}
}  // namespace

namespace {
// Regression: a portable copy in a folder the person cannot write (the ini
// and Chat.mem beside the program) went over to the installed files,
// ignored that Chat.mem, listed long paths twice and answered "?".
TEST_F(FileLocationsTest, AReadOnlyCopyUsesItsOwnFilesAndWritesToThePersonsFoldersWithOneShortNotice) {
    // The test depends on permission bits closing bin to writing.
    VELMORA_SKIP_ON_WINDOWS("a folder is closed to writing by its access list, not by permission bits or "
                            "attributes (and under wine every folder is writable)");
    Put("bin/velmora.ini", kIni);
    Put("bin/Chat.mem", "hello\r\n");
    Put("share1/velmora/Chat.mem");
    // Owner read and execute only: bin can be listed but not written. It is restored at the end so
    // the temporary tree can be removed.
    fs::permissions(P("bin"), fs::perms::owner_read | fs::perms::owner_exec);
    const TFileLocations f = Locate();
    // An ini beside a folder that cannot be written gives its own mode. The copy's Chat.mem wins
    // over share1's, and its ini becomes the default to copy.
    EXPECT_EQ(f.Mode, TFileMode::ReadOnlyCopy);
    EXPECT_EQ(f.SystemMemory, P("bin/Chat.mem"));
    EXPECT_EQ(f.DefaultIni, P("bin/velmora.ini"));
    EXPECT_EQ(f.IniFile, P("home/config/velmora/velmora.ini"));
    EXPECT_EQ(f.UserMemory, P("home/data/velmora/User.mem"));
    EXPECT_EQ(f.Log, P("home/data/velmora/Chat.log"));
    const TPreparedFiles prepared = PrepareFiles(f);
    ASSERT_EQ(prepared.Notices.size(), 1u);
    // One notice names the closed folder and the two folders now used in its place.
    EXPECT_EQ(prepared.Notices[0], "Папка программы " + P("bin") + " закрыта для записи: настройки хранятся в " +
                                       P("home/config/velmora") + ", выученное и журнал - в " + P("home/data/velmora") +
                                       ".");
    EXPECT_EQ(Tmp.Read("home/config/velmora/velmora.ini"), kIni) << "the copy's settings are the start";
    EXPECT_NE(LocationsTextRu(f).find("закрыта для записи"), std::string::npos);
    fs::permissions(P("bin"), fs::perms::owner_all);
}

// Regression: an empty (0-byte) Chat.mem gave a silent "?".
TEST_F(FileLocationsTest, AnEmptyChatMemIsSaidLikeAMissingOne) {
    Put("bin/velmora.ini");
    // A zero-byte Chat.mem counts as found, yet still gives exactly one notice.
    Put("work/Chat.mem", "");
    const TPreparedFiles prepared = PrepareFiles(Locate());
    ASSERT_EQ(prepared.Notices.size(), 1u);
    EXPECT_EQ(prepared.Notices[0],
              "Память " + P("work/Chat.mem") + " пуста (0 байт). Без неё отвечаю только тем, чему научился.");
}

// Regression: copies killed in the middle of a rewrite left hidden
// ".User.mem.XXXXXX" files that nothing removed.
TEST_F(FileLocationsTest, TheStartRemovesTheProgramsOwnStaleTemporariesOnly) {
    Put("bin/velmora.ini");
    Put("work/Chat.mem");
    // Removed: a dot, a name among the program's files, a dot, then exactly six letters or digits,
    // in either the current or the executable's folder.
    const std::vector<std::string> stale = {"work/.User.mem.a1B2c3", "work/.Unanswered.txt.ZZZZZZ",
                                            "bin/.velmora.ini.000000"};
    // Kept, one for each rule: five or seven characters, the log's name, no leading dot, a hyphen,
    // and the lock file.
    const std::vector<std::string> kept = {"work/.User.mem.a1B2c", "work/.User.mem.a1B2c3x", "work/.Chat.log.a1B2c3",
                                           "work/User.mem.a1B2c3", "work/.User.mem.a-B2c3", "work/.User.mem.lock"};
    // Different contents show that kept files are left untouched, not rewritten.
    for (const std::string& name : stale) Put(name, std::string(1000, 'x'));
    for (const std::string& name : kept) Put(name, "mine");
    // The name matches the stale pattern, but only files are removed.
    fs::create_directories(P("work/.User.mem.dir123"));
    PrepareFiles(Locate());
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(P(name))) << name;
    for (const std::string& name : kept) EXPECT_EQ(Tmp.Read(name), "mine") << name;
    EXPECT_TRUE(fs::is_directory(P("work/.User.mem.dir123"))) << "a folder is nobody's temporary copy";
}
}  // namespace
