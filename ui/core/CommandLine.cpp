#include "ui/core/CommandLine.h"

#include <charconv>

namespace {
bool Set(const char* value) { return value && *value; }
}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine cl;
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
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                return fail("--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"");
            cl.Seed = seed;
        } else if (a == "--import-memory" || a == "--export-memory") {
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
            cl.Params.push_back(a);
        }
    }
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
           "  --version          show the version\n";
}

bool HasDisplay(const std::function<const char*(const char*)>& getEnv) {
    return Set(getEnv("DISPLAY")) || Set(getEnv("WAYLAND_DISPLAY")) || Set(getEnv("QT_QPA_PLATFORM"));
}
