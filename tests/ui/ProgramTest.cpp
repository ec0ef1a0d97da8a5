// The real program, started as a separate process in a temporary folder: the
// console front end driven by a pipe, the command line, and one conversation
// in the real window under a virtual X server, driven with xdotool and a
// Cyrillic phrase pasted from the clipboard.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/CodePages.h"
#include "platform/Random.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {
const std::string CRLF = "\r\n";

std::string Dos(const std::string& utf8) { return Utf8ToCp866(utf8); }

// The first seed from which the program leaves the first dialog to the human
// (or gives it to the system): its first draw decides.
std::uint32_t SeedWhere(bool systemBegins) {
    for (std::uint32_t seed = 1;; ++seed) {
        RandSeed(seed);
        if ((Random() >= 0.5) == systemBegins) return seed;
    }
}

// A folder with a copy of a program (so that its settings file lies in the
// folder too), a small memory and settings of the test's choosing.
class ProgramFolder : public ::testing::Test {
protected:
    explicit ProgramFolder(const std::string& program) {
        fs::copy_file(program, Dir / "velmora");
        Write("Chat.mem", Dos("Привет") + CRLF + Dos("Ого, какие люди!") + CRLF + CRLF + Dos("Как дела?") + CRLF +
                              Dos("Чудесно.") + CRLF);
        Ini("ReplyOutputMethod=0\r\nTeachingOnStart=1\r\n");
    }
    void Write(const std::string& name, const std::string& bytes) const { Tmp.Write(name, bytes); }
    std::string Read(const std::string& name) const { return Tmp.Read(name); }
    void Ini(const std::string& mainKeys) const { Write("velmora.ini", "[Main]\r\n" + mainKeys); }

    // Runs "./velmora args" in the folder with input on its standard input;
    // returns the exit code, leaves stdout and stderr in Out and Err.
    int Run(const std::string& args, const std::string& input, const std::string& envPrefix = "") {
        Write("in.txt", input);
        const std::string cmd = "cd '" + Dir.string() + "' && " + envPrefix + " ./velmora " + args +
                                " < in.txt > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        Out = Read("out.txt");
        Err = Read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the program at exe (relative to the test folder) in the subfolder cwd
    // with a clean environment plus env; stdout and stderr go to Out and Err.
    int RunIn(const std::string& cwd, const std::string& exe, const std::string& env,
              const std::string& args, const std::string& input) {
        Write("in.txt", input);
        const std::string dir = Dir.string();
        const std::string cmd = "cd '" + dir + "/" + cwd + "' && env -i PATH=/usr/bin:/bin " + env + " '" + dir + "/" +
                                exe + "' " + args + " < '" + dir + "/in.txt' > '" + dir + "/out.txt' 2> '" + dir +
                                "/err.txt'";
        const int status = std::system(cmd.c_str());
        Out = Read("out.txt");
        Err = Read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TTempDir Tmp{TTempDir::ECwd::Keep};
    const fs::path Dir{Tmp.Path()};
    std::string Out, Err;
};

// The window program.
class ProgramTest : public ProgramFolder {
protected:
    ProgramTest() : ProgramFolder(VELMORA_EXE) {}
};

// What the window program and velmora-console (built without Qt) do alike.
class BothProgramsTest : public ProgramFolder, public ::testing::WithParamInterface<std::string> {
protected:
    BothProgramsTest() : ProgramFolder(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Programs, BothProgramsTest, ::testing::Values(VELMORA_EXE, VELMORA_CONSOLE_EXE),
                         [](const auto& info) { return info.index == 0 ? "Window" : "Console"; });

const std::string kBanner = "[* Velmora, a self-learning conversation program *]\n";

TEST_P(BothProgramsTest, ConsoleConversationByPipe) {
    const std::string seed = std::to_string(SeedWhere(false));
    ASSERT_EQ(Run("--console --seed " + seed, "Привет\nКак дела?\nbye\n"), 0) << Err;
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\nЧудесно.\n[* Disconnecting... *]\n");
    EXPECT_EQ(Err, "");
    EXPECT_EQ(Read("Chat.log"), CRLF + "  \x97: " + Dos("Привет") + CRLF + "  \x91: " + Dos("Ого, какие люди!") + CRLF +
                                    "  \x97: " + Dos("Как дела?") + CRLF + "  \x91: " + Dos("Чудесно.") + CRLF + CRLF);
}

TEST_F(ProgramTest, AFailedWriteToStandardOutputIsReportedAndTheExitIsNotZero) {
    // Regression: "--console < in.txt > /dev/full" exited 0 and said nothing.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Write("in.txt", "Привет\nbye\n");
    const std::string cmd = "cd '" + Dir.string() + "' && ./velmora --console < in.txt > /dev/full 2> err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("err.txt"), "velmora: cannot write to standard output: No space left on device\n");
}

TEST_F(ProgramTest, HelpAndVersionToAFullDiskExitOne) {
    // Regression: "--help" and "--version" to /dev/full exited 0.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* option : {"--help", "--version"}) {
        const std::string cmd = "cd '" + Dir.string() + "' && ./velmora " + option + " > /dev/full 2> err.txt";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << option;
        EXPECT_EQ(WEXITSTATUS(status), 1) << option;
        EXPECT_EQ(Read("err.txt"), "velmora: cannot write to standard output\n") << option;
    }
}

TEST_F(ProgramTest, AClosedPipeOnStandardOutputEndsQuietlyWithANonZeroExit) {
    // Regression: the status said success although the reader saw nothing.
    Write("in.txt", "Привет\nbye\n");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // no reader, ever
    const std::string cmd = "cd '" + Dir.string() + "' && exec ./velmora --console < in.txt 2> err.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("err.txt"), "");
    EXPECT_EQ(Read("Chat.log").substr(Read("Chat.log").size() - 2), CRLF) << "the log is closed as usual";
}

TEST_P(BothProgramsTest, TheSameSeedRepeatsTheRunExactly) {
    const std::string seed = std::to_string(SeedWhere(true));
    ASSERT_EQ(Run("--console --seed " + seed, "Привет\n"), 0);
    const std::string first = Out;
    EXPECT_NE(first.find("[* System starts new dialog *]"), std::string::npos);
    ASSERT_EQ(Run("--console --seed " + seed, "Привет\n"), 0);
    EXPECT_EQ(Out, first);
}

TEST_P(BothProgramsTest, NicknamesFromTheSettingsFile) {
    Ini("ShowNickNames=1\r\n");
    ASSERT_EQ(Run("--console --seed " + std::to_string(SeedWhere(false)), "Привет\n"), 0);
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nС: Ого, какие люди!\n");
}

TEST_P(BothProgramsTest, TeachingWritesTheUserMemoryUnlessAutochat) {
    Ini("TeachingOnStart=0\r\n");
    const std::string seed = std::to_string(SeedWhere(false));
    ASSERT_EQ(Run("--console --autochat --seed " + seed, "Привет\n"), 0);
    EXPECT_FALSE(fs::exists(Dir / "User.mem")) << "--autochat is the /autochat switch";
    ASSERT_EQ(Run("--console /AutoChat --seed " + seed, "Привет\n"), 0);
    EXPECT_FALSE(fs::exists(Dir / "User.mem"));
    ASSERT_EQ(Run("--console --seed " + seed, "Привет\n"), 0);
    EXPECT_EQ(Read("User.mem"), CRLF + CRLF + Dos("Привет") + CRLF);
}

TEST_F(ProgramTest, WithoutADisplayTheConsoleTakesOverAndSaysSoInOneLine) {
    ASSERT_EQ(Run("--seed " + std::to_string(SeedWhere(false)), "Привет\nbye\n",
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"),
              0);
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
    EXPECT_NE(Err.find("terminal"), std::string::npos) << Err;
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n[* Disconnecting... *]\n");
}

TEST_F(ProgramTest, ADisplayThatCannotBeReachedAbortedInsteadOfFallingBack) {
    // Regression: DISPLAY named a server that was gone, and the window
    // library aborted the program (exit 134) instead of talking here.
    ASSERT_EQ(Run("--seed " + std::to_string(SeedWhere(false)), "Привет\nbye\n",
                  "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987"),
              0)
        << Err;
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
    EXPECT_NE(Err.find("terminal"), std::string::npos) << Err;
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n[* Disconnecting... *]\n");
}

TEST_F(ProgramTest, UnknownOptionsAreNamedAndTheProgramStillStarts) {
    ASSERT_EQ(Run("--console --bogus -x /slow --seed " + std::to_string(SeedWhere(false)), "Привет\n"), 0) << Err;
    EXPECT_EQ(Err, "velmora: unknown option \"--bogus\" ignored\nvelmora: unknown option \"-x\" ignored\n");
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n");
}

TEST_F(ProgramTest, ConsoleCommandsRunAndAreNotSaid) {
    ASSERT_EQ(Run("--console --seed " + std::to_string(SeedWhere(false)), "/teach on\nПривет\n/log\n"), 0) << Err;
    EXPECT_NE(Out.find("Обучение включено.\n"), std::string::npos) << Out;
    EXPECT_NE(Out.find("Ч: Привет\nС: Ого, какие люди!\n"), std::string::npos) << Out;
    EXPECT_EQ(Read("User.mem"), CRLF + CRLF + Dos("Привет") + CRLF);
    EXPECT_EQ(Read("Chat.log").find("teach"), std::string::npos);
}

class ConsoleProgramTest : public ProgramFolder {
protected:
    ConsoleProgramTest() : ProgramFolder(VELMORA_CONSOLE_EXE) {}
};

TEST_F(ConsoleProgramTest, TalksInTheTerminalWithOrWithoutADisplayAndSaysNothingAboutIt) {
    for (const char* env : {"env DISPLAY=:0 QT_QPA_PLATFORM=xcb", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"}) {
        ASSERT_EQ(Run("--seed " + std::to_string(SeedWhere(false)), "Привет\nbye\n", env), 0) << env;
        EXPECT_EQ(Err, "") << env;
        EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n[* Disconnecting... *]\n") << env;
    }
}

TEST_F(ConsoleProgramTest, UnderItsOwnNameItMissedTheSettingsBesideIt) {
    // Regression: velmora-console looked for "velmora-console.ini" beside
    // itself, found none, took itself for installed and answered "?" to
    // everything from a build folder holding velmora.ini and Chat.mem.
    fs::copy_file(Dir / "velmora", Dir / "velmora-console");
    fs::create_directories(Dir / "elsewhere");
    ASSERT_EQ(RunIn("elsewhere", "velmora-console", "HOME='" + (Dir / "home").string() + "'",
                    "--seed " + std::to_string(SeedWhere(false)), "Привет\nbye\n"),
              0)
        << Err;
    EXPECT_EQ(Err, "");
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n[* Disconnecting... *]\n");
    EXPECT_FALSE(fs::exists(Dir / "home")) << "nothing written into the personal folders";
}

TEST_P(BothProgramsTest, InformationOptionsAndABadCommandLine) {
    EXPECT_EQ(Run("--version", ""), 0);
    EXPECT_EQ(Out, "1.0.4.86\n");
    EXPECT_EQ(Run("--help", ""), 0);
    EXPECT_NE(Out.find("--console"), std::string::npos);
    EXPECT_NE(Out.find("--seed N"), std::string::npos);
    EXPECT_EQ(Run("--seed many", ""), 2);
    EXPECT_NE(Err.find("--seed"), std::string::npos);
    EXPECT_EQ(Out, "");
    EXPECT_FALSE(fs::exists(Dir / "Chat.log")) << "a bad command line starts nothing";
}

TEST_P(BothProgramsTest, MemoryToolsConvertBothWays) {
    const std::string memory = Read("Chat.mem");
    ASSERT_EQ(Run("--export-memory Chat.mem memory.txt", ""), 0) << Err;
    EXPECT_NE(Read("memory.txt").find("Ого, какие люди!"), std::string::npos) << "UTF-8 text";
    ASSERT_EQ(Run("--import-memory memory.txt again.mem", ""), 0) << Err;
    EXPECT_EQ(Read("again.mem"), memory);
    EXPECT_EQ(Run("--import-memory missing.txt out.mem", ""), 1);
    EXPECT_NE(Err.find("Cannot open file missing.txt"), std::string::npos) << Err;
}

// Regression: an installed velmora-memory named the folder it was built in
// as the default source of "probe", which no installed copy has.
TEST_F(ProgramTest, TheInstalledMemoryToolNamedItsBuildFolderAsTheDefaultSource) {
    fs::create_directories(Dir / "usr/bin");
    fs::create_directories(Dir / "usr/share/velmora/memory");
    fs::copy_file(VELMORA_MEMORY_TOOL, Dir / "usr/bin/velmora-memory");
    Write("usr/share/velmora/memory/01-test.txt", "привет\nздравствуй, гость\n");
    Write("phrases.txt", "привет\n");
    ASSERT_EQ(RunIn(".", "usr/bin/velmora-memory", "", "probe phrases.txt", ""), 0) << Err;
    EXPECT_NE(Out.find("01-test.txt:2"), std::string::npos) << Out;
    EXPECT_NE(Out.find("гость"), std::string::npos) << Out;
    RunIn(".", "usr/bin/velmora-memory", "", "--help", "");
    EXPECT_NE(Err.find(fs::canonical(Dir / "usr/share/velmora/memory").string()), std::string::npos) << Err;
}

TEST_F(ProgramTest, StartedAwayFromItsMemoryItTalksWithTheOneBesideIt) {
    fs::create_directories(Dir / "elsewhere");
    ASSERT_EQ(RunIn("elsewhere", "velmora", "", "--console --seed " + std::to_string(SeedWhere(false)),
                    "Привет\n"),
              0)
        << Err;
    EXPECT_EQ(Out, kBanner + "[* Human starts new dialog *]\n\nОго, какие люди!\n");
    EXPECT_NE(Read("elsewhere/Chat.log"), "") << "the log stays in the current folder";
}

TEST_F(ProgramTest, NoMemoryAnywhereIsSaidOnceAndTheConversationGoesOn) {
    fs::remove(Dir / "Chat.mem");
    ASSERT_EQ(Run("--console --seed " + std::to_string(SeedWhere(false)), "Привет\nКак дела?\n"), 0) << Err;
    EXPECT_EQ(Out, kBanner + "[* Не найдена память Chat.mem (искал: " + (Dir / "Chat.mem").string() +
                       "). Без неё отвечаю только тем, чему научился. *]\n[* Human starts new dialog *]\n\n?\n?\n");
    EXPECT_EQ(Err, "");
}

TEST_F(ProgramTest, AnInstalledCopyKeepsThePersonsFilesInTheXdgFolders) {
    // <prefix>/bin/velmora with its data in <prefix>/share/velmora, found
    // through the executable's own prefix (XDG_DATA_DIRS names none of it).
    const std::string ini = "[Main]\r\nTeaching=1\r\nTeachingOnStart=2\r\nReplyOutputMethod=0\r\n";
    fs::create_directories(Dir / "prefix/bin");
    fs::create_directories(Dir / "prefix/share/velmora");
    fs::create_directories(Dir / "cwd");
    fs::copy_file(Dir / "velmora", Dir / "prefix/bin/velmora");
    fs::copy_file(Dir / "Chat.mem", Dir / "prefix/share/velmora/Chat.mem");
    Write("prefix/share/velmora/velmora.ini", ini);
    const std::string env = "HOME='" + (Dir / "home").string() + "' XDG_DATA_DIRS=/nonexistent";
    auto listing = [this] {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(Dir / "prefix")) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::string> before = listing();

    ASSERT_EQ(RunIn("cwd", "prefix/bin/velmora", env, "--help", ""), 0);
    EXPECT_NE(Out.find("Mode: installed\n"), std::string::npos) << Out;
    EXPECT_NE(Out.find("shipped memory:   " + (Dir / "prefix/share/velmora/Chat.mem").string() + "\n"),
              std::string::npos)
        << Out;
    EXPECT_FALSE(fs::exists(Dir / "home")) << "--help makes nothing";

    ASSERT_EQ(RunIn("cwd", "prefix/bin/velmora", env,
                    "--console --seed " + std::to_string(SeedWhere(false)), "Привет\nКак дела?\nПока\n"),
              0)
        << Err;
    EXPECT_EQ(Err, "");
    EXPECT_EQ(Out.find("[* Не"), std::string::npos) << Out;
    EXPECT_NE(Out.find("Ого, какие люди!\n"), std::string::npos) << Out;
    EXPECT_EQ(Read("home/.config/velmora/velmora.ini"), ini) << "copied byte for byte, then only read";
    EXPECT_NE(Read("home/.local/share/velmora/Chat.log").find(Dos("Как дела?")), std::string::npos);
    EXPECT_NE(Read("home/.local/share/velmora/User.mem").find(Dos("Пока")), std::string::npos);
    EXPECT_EQ(fs::status(Dir / "home/.local/share/velmora").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(Dir / "cwd")) << "nothing in the current folder";
    EXPECT_EQ(listing(), before) << "nothing written into the installation";
}

TEST_F(ProgramTest, BothConvertersPrintTheSameImportStatistics) {
    // Regression: "velmora --import-memory" printed nothing at all.
    Write("source.txt", "«Привет»\n\nКак дела?\nЧудесно…\n");
    ASSERT_EQ(Run("--import-memory source.txt out.mem", ""), 0) << Err;
    const std::string fromProgram = Out;
    EXPECT_EQ(fromProgram, "out.mem: 2 blocks, 3 lines; 3 characters given ASCII stand-ins\n");
    const std::string tool = "cd '" + Dir.string() + "' && '" + VELMORA_MEMORY_TOOL +
                             "' import source.txt out.mem > out.txt 2> err.txt";
    ASSERT_EQ(std::system(tool.c_str()), 0) << Read("err.txt");
    EXPECT_EQ(Read("out.txt"), fromProgram);

    Write("nul.txt", std::string("a\n\0", 3));
    EXPECT_EQ(Run("--import-memory nul.txt out.mem", ""), 1);
    EXPECT_NE(Err.find("nul.txt: Line 2: the control character U+0000"), std::string::npos) << Err;
}

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0;
}

// The start of a driver script under a virtual X server: the window program
// started in the folder "$1" with the seed "$2" (its pid in $pid), its
// window found, the first dialog opened, the window given the keyboard and
// four blanks typed: keys that reach the window before it has taken the
// focus in are lost, and blanks that do arrive are trimmed off a phrase.
const char* const kStartWindowUnderX = R"SH(cd "$1" || exit 3
QT_QPA_PLATFORM=xcb ./velmora --seed "$2" 2> window-err.txt &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[ -n "$wid" ] || { echo "no window"; kill $pid; exit 4; }
for i in $(seq 300); do [ -s Chat.log ] && break; sleep 0.1; done
xdotool windowfocus --sync "$wid"
xdotool type --delay 50 '    '
)SH";

// Runs the folder's drive.sh under a virtual X server of its own with a seed
// where the person begins; its exit status, its output in drive.txt.
// The server chooses a free display itself and names it once it accepts
// connections (-displayfd): xvfb-run's search of the lock files in /tmp is
// not atomic, and two tests started together could take one display, one
// then finding no server at all ("Can't open display") as the other's ended.
const char* const kUnderX = R"SH(dir=$1; shift
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3> "$dir/xdisplay.txt" 2> "$dir/xvfb-err.txt" &
xpid=$!
for i in $(seq 300); do
  grep -q '^[0-9][0-9]*$' "$dir/xdisplay.txt" 2>/dev/null && break
  kill -0 $xpid 2>/dev/null || { echo "Xvfb ended:"; cat "$dir/xvfb-err.txt"; exit 7; }
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$dir/xdisplay.txt" || { echo "Xvfb named no display"; kill $xpid; exit 7; }
DISPLAY=:$(cat "$dir/xdisplay.txt") bash "$dir/drive.sh" "$dir" "$@"
rc=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
exit $rc
)SH";

int DriveUnderX(const fs::path& dir) {
    {
        std::ofstream script(dir / "under-x.sh", std::ios::binary);
        script << kUnderX;
    }
    const std::string cmd = "timeout 120 bash '" + (dir / "under-x.sh").string() + "' '" + dir.string() + "' " +
                            std::to_string(SeedWhere(false)) + " > '" + (dir / "drive.txt").string() + "' 2>&1";
    return std::system(cmd.c_str());
}

TEST_F(ProgramTest, WindowConversationUnderAVirtualXServer) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(Installed("xdotool")) << "xdotool is needed to type into the window";
    ASSERT_TRUE(Installed("xclip")) << "xclip is needed to paste into the window";
    Ini("ReplyOutputMethod=2\r\nTeachingOnStart=1\r\n");
    Write("Chat.mem", Dos("привет вельмора") + CRLF + Dos("Ого, какие люди!") + CRLF);
    // The driver waits on events (the window appearing, the log growing, the
    // program ending) and gives up after a generous limit on each.
    // The Cyrillic phrase comes by the clipboard: the virtual server keeps its
    // Latin keymap whatever setxkbmap says, and xdotool's moment-long
    // remapping for letters missing from it loses letters under load.
    Write("drive.sh", std::string(kStartWindowUnderX) + R"SH(
printf '%s' 'привет вельмора' | xclip -selection clipboard || { echo "xclip failed"; kill $pid; exit 6; }
xdotool key ctrl+v
xdotool key Return
for i in $(seq 300); do grep -q "$(printf '  \221: ')" Chat.log 2>/dev/null && break; sleep 0.1; done
# An empty line ends the program.
xdotool key Return
for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; echo "the program did not end"; exit 5; fi
wait $pid
)SH");
    const int status = DriveUnderX(Dir);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << Read("drive.txt") << Read("window-err.txt");
    EXPECT_EQ(Read("Chat.log"),
              CRLF + "  \x97: " + Dos("привет вельмора") + CRLF + "  \x91: " + Dos("Ого, какие люди!") + CRLF + CRLF);
}

// Regression: Ctrl+E never opened "Научить ответу" on a real desktop: the
// input line took it as "end of line" (the X11 key scheme), which the
// offscreen platform of the window tests does not use.
TEST_F(ProgramTest, CtrlEInTheInputLineOpensTheTeachingWindowUnderAnXServer) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(Installed("xdotool")) << "xdotool is needed to type into the window";
    Ini("ReplyOutputMethod=2\r\nTeachingOnStart=1\r\n");
    // The person begins (the seed), so the window listens at once.
    Write("drive.sh", std::string(kStartWindowUnderX) + R"SH(
xdotool key ctrl+e
teach=$(timeout 20 xdotool search --sync --onlyvisible --name 'Научить ответу' | head -1)
kill $pid
wait $pid
[ -n "$teach" ] || { echo "Ctrl+E opened no teaching window"; exit 5; }
)SH");
    const int status = DriveUnderX(Dir);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("drive.txt") << Read("window-err.txt");
}

}  // namespace
