/*
 * Turns the program's arguments into a TCommandLine. Its own options set flags, a seed, or an
 * import or export action with two files, and everything else goes on in Params. Unknown arguments
 * are also recorded, except Qt's options and the slash forms. The first malformed option stops
 * parsing with an error, while help and version take over only after the whole list has been read.
 * HasDisplay decides from the environment whether a window can be opened.
 */
#include "ui/core/CommandLine.h"

#include <charconv>

namespace {
// A null value and an empty one both count as unset.
bool Set(const char* value) { return value && *value; }

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Qt's own command-line options, which it takes with one or two dashes;
// the first group is followed by a value.
bool IsQtOption(const std::string& arg, bool& takesValue) {
    static const char* const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "name", "title"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    if (arg.size() < 2 || arg[0] != '-') return false;
    // One or two dashes are accepted: "-style" and "--style" both give the name "style".
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (const auto eq = name.find('='); eq != std::string::npos) name.resize(eq);  // -style=fusion
    for (const char* o : withValue)
        if (name == o) return takesValue = arg.find('=') == std::string::npos, true;
    for (const char* o : flags)
        if (name == o) return takesValue = false, true;
    return false;
}
}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine cl;
    // The lambda marks the error and returns a copy of cl, so a failing option ends parsing at
    // once.
    auto fail = [&cl](std::string error) {
        cl.Action = TCommandLine::acError;
        cl.Error = std::move(error);
        return cl;
    };
    bool help = false, version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--console") {
            cl.Console = true;
        } else if (a == "--portable") {
            cl.Portable = true;
        } else if (a == "--seed") {
            if (i + 1 >= args.size()) return fail("--seed needs a number");
            const std::string& v = args[++i];
            std::uint32_t seed = 0;
            // from_chars rejects signs, leading spaces and values above 4294967295, and the end
            // check refuses trailing text such as "12x".
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                return fail("--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"");
            cl.Seed = seed;
        } else if (a == "--import-memory" || a == "--export-memory") {
            // Both files must follow, so "--import-memory a" alone fails; a later action option
            // replaces an earlier one.
            if (i + 2 >= args.size()) return fail(a + " needs an input and an output file");
            cl.Action = a == "--import-memory" ? TCommandLine::acImportMemory : TCommandLine::acExportMemory;
            cl.In = args[i + 1];
            cl.Out = args[i + 2];
            i += 2;
        } else if (a == "--slow") {
            cl.Params.push_back("/slow");
        } else if (a == "--autochat") {
            cl.Params.push_back("/autochat");
        } else {
            // Every other argument, Qt options included, goes into Params unchanged.
            cl.Params.push_back(a);
            bool takesValue = false;
            const std::string upper = Upper(a);
            if (IsQtOption(a, takesValue)) {
                // A Qt option's value is passed along with it and never checked as an argument of
                // its own.
                if (takesValue && i + 1 < args.size()) cl.Params.push_back(args[++i]);
            } else if (upper != "/SLOW" && upper != "/AUTOCHAT") {
                cl.Unknown.push_back(a);
            }
        }
    }
    // Help outranks version, and either one replaces an import or export action; an error has
    // already returned earlier.
    if (help)
        cl.Action = TCommandLine::acHelp;
    else if (version)
        cl.Action = TCommandLine::acVersion;
    return cl;
}

std::string HelpText() {
    return "Usage: velmora [--console] [--portable] [--seed N] [/slow] [/autochat]\n"
           "       velmora --import-memory IN OUT | --export-memory IN OUT\n"
           "A self-learning conversation program that people talk to in Russian.\n"
           "Installed, it keeps the settings in $XDG_CONFIG_HOME/velmora/ and the\n"
           "learned memory User.mem and the log Chat.log in $XDG_DATA_HOME/velmora/.\n"
           "A portable copy (velmora.ini beside a writable executable, or --portable)\n"
           "keeps the settings beside the program and the other files in the current\n"
           "folder. The lines after this list show the mode and the files in use.\n"
           "\n"
           "  --console          talk in this terminal instead of a window (also the\n"
           "                     choice when there is no display)\n"
           "  --portable         use the files as a portable copy does\n"
           "  --seed N           seed the random generator with N (repeatable runs)\n"
           "  /slow, --slow      compare phrases with the slow, finer measure\n"
           "  /autochat, --autochat\n"
           "                     never write to User.mem, even with teaching on\n"
           "  --import-memory IN OUT   convert a UTF-8 text IN into the memory file OUT\n"
           "  --export-memory IN OUT   convert the memory file IN into a UTF-8 text OUT\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "In the console a line that begins with \"/\" and a letter is a command\n"
           "(an unknown one is refused, never said); any other line is said:\n"
           "  /help              list the commands\n"
           "  /teach on|off      switch teaching on or off (kept like the window's switch)\n"
           "  /new               begin a new dialog\n"
           "  /log               show the last lines of the log\n"
           "  /answer PHRASE => ANSWER\n"
           "  /answer LINE BEFORE | PHRASE => ANSWER\n"
           "                     teach the answer to a phrase directly\n"
           "  /why               where the last reply came from, and its rating\n"
           "  /undo              forget the last lesson of this run\n"
           "  /learned [TEXT]    list what was learned (matching TEXT), newest first, numbered\n"
           "  /forget N          forget block N of the last /learned list\n"
           "  /unanswered        phrases that got no good answer, newest first\n"
           "  /more              the next page of the last /learned or /unanswered list\n";
}

bool HasDisplay(const std::function<const char*(const char*)>& getEnv, const TDisplayProbe& probe) {
    // A platform that is set and names neither xcb nor wayland, such as offscreen, is taken to
    // have a display without any probing.
    if (const char* qpa = getEnv("QT_QPA_PLATFORM"); Set(qpa)) {
        const std::string platform = qpa;
        if (platform.find("xcb") == std::string::npos && platform.find("wayland") == std::string::npos)
            return true;
    }
    // A variable counts when it is set and, if a probe is given, only when the probe opens it; an
    // empty probe trusts the variable.
    const auto opens = [&getEnv](const char* variable, const std::function<bool(const std::string&)>& open) {
        const char* value = getEnv(variable);
        return Set(value) && (!open || open(value));
    };
    return opens("DISPLAY", probe.X) || opens("WAYLAND_DISPLAY", probe.Wayland);
}
