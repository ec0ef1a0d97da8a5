// velmora-memory: converts memory files between the program's CP866 and
// UTF-8 text, without Qt, so it also serves the build of the shipped memory.
//
//   velmora-memory import IN... OUT   UTF-8 text(s) -> CP866 memory file
//   velmora-memory export IN OUT      CP866 memory file -> UTF-8 text
//   velmora-memory repair IN OUT      a memory file with NUL bytes -> one the
//                                     engine reads whole (each run of NULs
//                                     becomes a line break)
//   velmora-memory probe FILE [SRC...] the top 3 candidates for each phrase
//                                     of FILE (UTF-8, one a line) in the
//                                     UTF-8 memory sources SRC (by default
//                                     the data/memory sources it was built
//                                     from), with ratings and source lines
//
// Several import inputs are joined in the order given, with an empty line
// between them so that no block runs on from one file into the next.
// Exit status: 0 done, 1 a file error, 2 wrong usage.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/memory/UMemoryTools.h"
#include "MemoryProbe.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

namespace {
int Usage() {
    std::fputs("usage: velmora-memory import IN... OUT\n"
               "       velmora-memory export IN OUT\n"
               "       velmora-memory repair IN OUT\n"
               "       velmora-memory probe FILE [SRC...]\n"
               "import: UTF-8 text -> CP866 memory file (lines end with CR LF)\n"
               "export: CP866 memory file -> UTF-8 text (lines end with LF)\n"
               "repair: a memory file read only up to a NUL byte -> a copy read whole\n"
               "        (each run of NUL bytes becomes a line break; OUT may be IN)\n"
               "probe:  for each phrase of FILE (UTF-8, one a line; '#' lines skipped), the 3\n"
               "        best candidates in the UTF-8 memory sources SRC (default: the *.txt\n"
               "        in " VELMORA_MEMORY_SOURCES ") with rating and file:line\n",
               stderr);
    return 2;
}

// The shipped sources in the order the build joins them.
std::vector<std::string> DefaultSources() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_MEMORY_SOURCES))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int Probe(const std::vector<std::string>& args) {
    std::vector<std::string> files(args.begin() + 2, args.end());
    if (files.empty()) files = DefaultSources();
    std::vector<TProbeSource> sources;
    for (const std::string& f : files)
        sources.push_back({std::filesystem::path(f).filename().string(), ReadWholeFile(f)});
    TMemoryProbe probe(sources);
    const std::string report = ProbeReport(probe, ReadWholeFile(args[1]), 3);
    // A report that does not reach its reader (a full disk, a closed pipe) is a failure.
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fputs("velmora-memory: cannot write the probe report\n", stderr);
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage();
        return 0;
    }
    if (args.size() >= 2 && args[0] == "probe") {
        try {
            return Probe(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora-memory: %s\n", e.what());
            return 1;
        }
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
        if (args[0] == "repair" && args.size() == 3) {
            const TMemoryRepairStats stats = RepairMemory(args[1], args[2]);
            std::printf("%s: %lld NUL bytes in %lld runs replaced by line breaks\n", args[2].c_str(), stats.NulBytes,
                        stats.Runs);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    } catch (const EFReplaceError& e) {
        std::fprintf(stderr, "velmora-memory: %s%s%s\n", e.what(), e.Reason().empty() ? "" : ": ",
                     e.Reason().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-memory: %s\n", e.what());
        return 1;
    }
    return Usage();
}
