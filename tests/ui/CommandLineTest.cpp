// The program's command line, the settings file's name and the display test.
#include <gtest/gtest.h>

#include <map>

#include "support/TestFiles.h"
#include "ui/core/CommandLine.h"
#include "ui/core/ProgramEntry.h"

namespace {
using TArgs = std::vector<std::string>;

// --console and --seed are consumed by the parser; --slow and --autochat are turned into their
// slash forms. Any other argument is passed on unchanged in Params, so case and Qt's options
// survive. Seeds cover the whole 32-bit range, from 0 up to 4294967295.
TEST(CommandLineTest, RunOptionsAndSwitches) {
    struct TCase {
        TArgs Args;
        bool Console;
        std::optional<std::uint32_t> Seed;
        TArgs Params;
    };
    const TCase cases[] = {
        {{}, false, std::nullopt, {}},
        {{"--console"}, true, std::nullopt, {}},
        {{"--seed", "42", "/slow"}, false, 42u, {"/slow"}},
        {{"--seed", "4294967295"}, false, 4294967295u, {}},
        {{"--slow", "--autochat"}, false, std::nullopt, {"/slow", "/autochat"}},
        {{"/AUTOCHAT", "-style", "fusion"}, false, std::nullopt, {"/AUTOCHAT", "-style", "fusion"}},
        {{"--console", "--seed", "0", "--slow"}, true, 0u, {"/slow"}},
    };
    for (const TCase& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.Args);
        EXPECT_EQ(cl.Action, TCommandLine::acRun);
        EXPECT_EQ(cl.Console, c.Console);
        EXPECT_EQ(cl.Seed, c.Seed);
        EXPECT_EQ(cl.Params, c.Params);
    }
}

// The entry maps the switches to the engine's options, the case of ASCII
// letters ignored and only whole arguments counted.
TEST(CommandLineTest, SwitchesSetTheEngineOptionsInAnyCase) {
    // Only the slash form with an exact whole argument counts here, so "--slow", "slow" and
    // "/slowly" all leave the options at their defaults.
    struct TCase {
        TArgs Params;
        bool Slow, Autochat;
    };
    const TCase cases[] = {
        {{}, false, false},
        {{"/slow"}, true, false},
        {{"/SLOW"}, true, false},
        {{"/Slow", "x"}, true, false},
        {{"slow"}, false, false},
        {{"/slowly"}, false, false},
        {{"--slow"}, false, false},
        {{"/autochat"}, false, true},
        {{"/AUTOCHAT"}, false, true},
        {{"/AutoChat", "/slow"}, true, true},
        {{"autochat", "/auto"}, false, false},
    };
    for (const TCase& c : cases) {
        // The scope puts back empty parameters at the end of each iteration, so no case sees the
        // previous case's switches.
        TParamsScope params(c.Params);
        const TEngineOptions options = EngineOptionsFromParams();
        const std::string what = c.Params.empty() ? "" : c.Params[0];
        EXPECT_EQ(options.Measure, c.Slow ? TMeasureKind::Slow : TMeasureKind::Fast) << what;
        EXPECT_EQ(options.Autochat, c.Autochat) << what;
    }
}

// --help wins over --version in either order. A seed is refused when it is missing, negative,
// followed by junk, empty, or 4294967296, which is one past the largest 32-bit value. A tool
// action needs both of its paths.
TEST(CommandLineTest, ActionsAndErrors) {
    const std::pair<TArgs, TCommandLine::TAction> cases[] = {
        {{"--help"}, TCommandLine::acHelp},
        {{"--version", "--help"}, TCommandLine::acHelp},
        {{"--version"}, TCommandLine::acVersion},
        {{"--import-memory", "in.txt", "Chat.mem"}, TCommandLine::acImportMemory},
        {{"--export-memory", "Chat.mem", "out.txt"}, TCommandLine::acExportMemory},
        {{"--seed"}, TCommandLine::acError},
        {{"--seed", "-1"}, TCommandLine::acError},
        {{"--seed", "12x"}, TCommandLine::acError},
        {{"--seed", "4294967296"}, TCommandLine::acError},
        {{"--seed", ""}, TCommandLine::acError},
        {{"--import-memory", "only-one"}, TCommandLine::acError},
    };
    for (const auto& [args, action] : cases) {
        const TCommandLine cl = ParseCommandLine(args);
        EXPECT_EQ(cl.Action, action) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        // Error holds text exactly when the action is acError.
        EXPECT_EQ(cl.Error.empty(), action != TCommandLine::acError);
    }
    // A path with a space stays one argument, and In and Out keep the order they were given in.
    const TCommandLine tool = ParseCommandLine({"--export-memory", "a b.mem", "c.txt"});
    EXPECT_EQ(tool.In, "a b.mem");
    EXPECT_EQ(tool.Out, "c.txt");
}

// HasDisplay reads the environment only through the lookup it is given, so each case supplies a
// map instead of the real environment.
TEST(CommandLineTest, DisplayIsFoundInTheEnvironment) {
    using TEnv = std::map<std::string, std::string>;
    // An empty DISPLAY counts as none, and TERM alone is no display.
    const std::pair<TEnv, bool> cases[] = {
        {{}, false},
        {{{"DISPLAY", ""}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"TERM", "xterm"}}, false},
    };
    for (const auto& [env, expected] : cases) {
        // The init-capture gives the lambda a name for the structured binding, which a lambda
        // cannot capture directly before C++20.
        const bool found = HasDisplay([&env = env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(found, expected);
    }
}

// Qt's options are accepted together with their values, in both the "-style fusion" and the
// "-style=fusion" forms. An unknown option and a bare word after it are both reported.
TEST(CommandLineTest, UnknownOptionsAreNamedButQtsAndTheSwitchesAreNot) {
    struct TCase {
        TArgs Args;
        TArgs Unknown;
    };
    const TCase cases[] = {
        {{"--consol"}, {"--consol"}},
        {{"/slow", "/AutoChat", "--slow"}, {}},
        {{"-style", "fusion", "--platform", "offscreen", "-reverse"}, {}},
        {{"-style=fusion", "-x", "slow"}, {"-x", "slow"}},
        {{"--console", "--seed", "3", "-q", "--stylesheet", "a.qss"}, {"-q"}},
    };
    for (const TCase& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.Args);
        EXPECT_EQ(cl.Action, TCommandLine::acRun) << c.Args[0];
        EXPECT_EQ(cl.Unknown, c.Unknown) << c.Args[0];
    }
}

// Help is checked only for the presence of each console command, not for its wording.
TEST(CommandLineTest, HelpMentionsTheConsoleCommands) {
    const std::string help = HelpText();
    for (const char* command : {"/help", "/teach on|off", "/new", "/log"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
}

// The probes stand in for actually opening a display and record what was tried. A DISPLAY that
// does not open ends in false, with no fallback to other platforms, unless Wayland opens.
// QT_QPA_PLATFORM=xcb with a failing X gives false, and offscreen needs no probe at all. An empty
// environment gives false even when both probes would open.
TEST(CommandLineTest, ADisplayThatCannotBeOpenedAbortedInsteadOfFallingBack) {
    using TEnv = std::map<std::string, std::string>;
    struct TCase {
        TEnv Env;
        bool XOpens, WaylandOpens, Expected;
    };
    const TCase cases[] = {
        {{{"DISPLAY", ":99"}}, false, false, false},
        {{{"DISPLAY", ":99"}}, true, false, true},
        {{{"WAYLAND_DISPLAY", "wayland-9"}}, false, false, false},
        {{{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false, true, true},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":99"}}, false, false, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false, false, true},
        {{}, true, true, false},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> probed;
        TDisplayProbe probe;
        probe.X = [&](const std::string& d) { probed.push_back("x " + d); return c.XOpens; };
        probe.Wayland = [&](const std::string& d) { probed.push_back("w " + d); return c.WaylandOpens; };
        const bool found = HasDisplay(
            [&env = c.Env](const char* name) -> const char* {
                const auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            probe);
        EXPECT_EQ(found, c.Expected) << (c.Env.empty() ? "" : c.Env.begin()->second);
        // Whenever DISPLAY is set, X is the first probe tried, and it is given that variable's
        // value.
        if (c.Env.count("DISPLAY")) {
            ASSERT_FALSE(probed.empty());
            EXPECT_EQ(probed[0], "x " + c.Env.at("DISPLAY"));
        }
    }
}
}  // namespace
