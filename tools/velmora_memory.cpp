// velmora-memory: converts memory files between the program's CP866 and
// UTF-8 text, without Qt, so it also serves the build of the shipped memory.
//
//   velmora-memory import IN... OUT   UTF-8 text(s) -> CP866 memory file
//   velmora-memory export IN OUT      CP866 memory file -> UTF-8 text
//
// Several import inputs are joined in the order given, with an empty line
// between them so that no block runs on from one file into the next.
// Exit status: 0 done, 1 a file error, 2 wrong usage.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/UMemoryTools.h"

namespace {
int Usage() {
    std::fputs("usage: velmora-memory import IN... OUT\n"
               "       velmora-memory export IN OUT\n"
               "import: UTF-8 text -> CP866 memory file (lines end with CR LF)\n"
               "export: CP866 memory file -> UTF-8 text (lines end with LF)\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage();
        return 0;
    }
    if (args.size() < 3) return Usage();
    try {
        if (args[0] == "import") {
            const std::string& out = args.back();
            const TMemoryImportStats stats =
                ImportMemory(std::vector<std::string>(args.begin() + 1, args.end() - 1), out);
            std::fputs(ImportSummary(stats, out).c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (args[0] == "export" && args.size() == 3) {
            ExportMemory(args[1], args[2]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-memory: %s\n", e.what());
        return 1;
    }
    return Usage();
}
