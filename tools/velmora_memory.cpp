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
//                                     the shipped sources: those installed
//                                     with the tool, else the data/memory
//                                     it was built from), with ratings and
//                                     source lines
//   velmora-memory judge DIR [OPTIONS] [SRC...]
//                                     reply quality on the judged set in
//                                     DIR (tests/data/judged) with the
//                                     memory built from SRC, both rule sets
//
// Several import inputs are joined in the order given, with an empty line
// between them so that no block runs on from one file into the next.
// Exit status: 0 done, 1 a file error, 2 wrong usage.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/memory/UMemoryTools.h"
#include "engine/reply/UFittingRules.h"
#include "Judge.h"
#include "MemoryProbe.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

namespace {
// Where probe finds the shipped sources: installed beside the tool
// (<prefix>/bin/../share/velmora/memory), else the tree it was built from.
std::string DefaultSourceFolder() {
    const std::filesystem::path exe(ExecutablePath());
    const std::filesystem::path installed = exe.parent_path() / VELMORA_INSTALLED_MEMORY_SOURCES;
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal().string();
    return VELMORA_MEMORY_SOURCES;
}

int Usage() {
    const std::string text =
        "usage: velmora-memory import IN... OUT\n"
        "       velmora-memory export IN OUT\n"
        "       velmora-memory repair IN OUT\n"
        "       velmora-memory probe FILE [SRC...]\n"
        "       velmora-memory judge DIR [--seeds N] [--misses] [--set NAME=VALUE]... [--ablate] [SRC...]\n"
        "import: UTF-8 text -> CP866 memory file (lines end with CR LF)\n"
        "export: CP866 memory file -> UTF-8 text (lines end with LF)\n"
        "repair: a memory file read only up to a NUL byte -> a copy read whole\n"
        "        (each run of NUL bytes becomes a line break; OUT may be IN)\n"
        "probe:  for each phrase of FILE (UTF-8, one a line; '#' lines skipped), the 3\n"
        "        best candidates in the UTF-8 memory sources SRC (default: the *.txt\n"
        "        in " + DefaultSourceFolder() + ") with rating and file:line\n"
        "judge:  the judged conversations of DIR (tests/data/judged/*.txt) answered with\n"
        "        the memory built from SRC (default as for probe) and an empty User.mem,\n"
        "        N seeds each (10), by the classic and the fitting rules: the share of\n"
        "        replies that fit, per kind; then the direct lessons over 20 seeds.\n"
        "        --misses lists the fitting replies that did not fit; --set changes a\n"
        "        fitting rule's figure (fold, negation, older, user-weight, taught-draw,\n"
        "        echo, floor, draw); --ablate prints the fitting share with each rule left out in turn.\n"
        "        Exit status 1 when the set has errors (they are listed).\n";
    std::fputs(text.c_str(), stderr);
    return 2;
}

// The shipped sources in the order the build joins them.
std::vector<std::string> DefaultSources() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DefaultSourceFolder()))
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

// One --set NAME=VALUE into the parameters; false for a name or value it
// does not know.
bool SetParameter(const std::string& assignment, TFittingParameters& p) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = assignment.substr(0, eq);
    char* end = nullptr;
    const double v = std::strtod(assignment.c_str() + eq + 1, &end);
    if (end == assignment.c_str() + eq + 1 || *end != '\0') return false;
    if (name == "fold") p.FoldLetters = v != 0;
    else if (name == "negation") p.NegationKeeps = v;
    else if (name == "user-weight") p.UserMemoryWeight = v;
    else if (name == "echo") p.NoEcho = v != 0;
    else if (name == "floor") p.FloorRating = v;
    else if (name == "draw") p.DrawFraction = v;
    else if (name == "older") p.OlderLineZero = v;
    else if (name == "taught-draw") p.TaughtDraw = v;
    else return false;
    return true;
}

// The share of fitting replies over the whole set, fitting rules.
std::string Overall(TJudge& judge, const TJudgedSet& set, int seeds) {
    int fits = 0, all = 0;
    for (const TJudgedExchange& x : set.Exchanges)
        for (int seed = 1; seed <= seeds; ++seed) {
            fits += judge.Reply(x, TReplyRules::Fitting, static_cast<std::uint32_t>(seed)).Fits;
            ++all;
        }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f %%", all ? 100.0 * fits / all : 0.0);
    return buf;
}

int Judge(const std::vector<std::string>& args) {
    int seeds = 10;
    bool misses = false, ablate = false;
    TFittingParameters parameters;
    std::vector<std::string> files;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--seeds" && i + 1 < args.size()) {
            seeds = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--misses") {
            misses = true;
        } else if (args[i] == "--ablate") {
            ablate = true;
        } else if (args[i] == "--set" && i + 1 < args.size()) {
            if (!SetParameter(args[++i], parameters)) return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) files = DefaultSources();
    const TJudgedSet set = ReadJudgedSet(args[1]);
    for (const std::string& e : set.Errors) std::fprintf(stderr, "%s\n", e.c_str());
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("velmora-judge-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::string report;
    {
        TJudge judge(files, work.string());
        for (const TJudgedExchange& x : set.Exchanges)
            for (const std::string& f : x.Files)
                if (!judge.HasSource(f)) std::fprintf(stderr, "%s: \"@ %s\" is no memory source\n", x.Where.c_str(), f.c_str());
        SetFittingParameters(parameters);
        report = JudgeReport(judge, set, seeds, 20, misses);
        if (ablate) {
            report += "\nWhat each fitting rule buys: the share of fitting replies over the whole set\n";
            report += "  all rules                      " + Overall(judge, set, seeds) + "\n";
            const std::pair<const char*, void (*)(TFittingParameters&)> without[] = {
                {"letters as typed", [](TFittingParameters& p) { p.FoldLetters = false; }},
                {"negation ignored", [](TFittingParameters& p) { p.NegationKeeps = 1; }},
                {"older lines as classic", [](TFittingParameters& p) { p.OlderLineZero = 0; }},
                {"taught not weighted", [](TFittingParameters& p) { p.UserMemoryWeight = 1; }},
                {"no taught draw", [](TFittingParameters& p) { p.TaughtDraw = 0; }},
                {"echo allowed", [](TFittingParameters& p) { p.NoEcho = false; }},
                {"no floor", [](TFittingParameters& p) { p.FloorRating = 0; }},
                {"classic width of the draw", [](TFittingParameters& p) { p.DrawFraction = 0.5; }},
            };
            for (const auto& [name, change] : without) {
                TFittingParameters p = parameters;
                change(p);
                SetFittingParameters(p);
                char line[128];
                std::snprintf(line, sizeof line, "  without: %-20s %s\n", name, Overall(judge, set, seeds).c_str());
                report += line;
            }
            SetFittingParameters(parameters);
        }
    }
    std::filesystem::remove_all(work);
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("velmora-memory: cannot write the report\n", stderr);
        return 1;
    }
    return set.Errors.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage();
        return 0;
    }
    if (args.size() >= 2 && (args[0] == "probe" || args[0] == "judge")) {
        try {
            return args[0] == "probe" ? Probe(args) : Judge(args);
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
