// Speed of the engine beside the plain reference engine, on generated
// CP866 dialog text. Prints one table: each figure for the reference and,
// side by side, for the engine at each processor tier the machine runs
// (UCpuTier.h), with the ratio to the reference and the target where there
// is one (judged for every tier).
//
//   velmora_bench            the full run (a few minutes on 2 cores)
//   velmora_bench --quick    smaller memories, for a smoke test
//   velmora_bench --long-lines   only the rows of lines far longer than phrases
//   velmora_bench --rules    only the fitting rules beside the classic ones
//                            (100 MB, the tier a plain run uses, alternated)
//   velmora_bench --gigabyte [MB] [--keep DIR]
//                            only the rows of memories of 1 GB (or MB), at
//                            the tier a plain run uses; --keep DIR keeps the
//                            generated memories there for the next run
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "engine/UBrain.h"
#include "engine/measure/UCpuTier.h"
#include "engine/UParallel.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Random.h"
#include "platform/StringList.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Best time of one call over a few batches: the least disturbed by other
// work on the machine.
double TimePerCall(const std::function<void()>& call, double budgetSeconds, int minCalls = 1) {
    double best = 1e300;
    const auto start = Clock::now();
    int batch = 1;
    do {
        const auto t = Clock::now();
        for (int i = 0; i < batch; ++i) call();
        const double per = Seconds(t) / batch;
        best = std::min(best, per);
        minCalls -= batch;
        if (Seconds(t) < 0.002) batch *= 2;
    } while (Seconds(start) < budgetSeconds || minCalls > 0);
    return best;
}

std::string Human(double seconds) {
    char buf[64];
    if (seconds < 1e-6) std::snprintf(buf, sizeof buf, "%.0f ns", seconds * 1e9);
    else if (seconds < 1e-3) std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
    else if (seconds < 1) std::snprintf(buf, sizeof buf, "%.1f ms", seconds * 1e3);
    else std::snprintf(buf, sizeof buf, "%.2f s", seconds);
    return buf;
}

// The tiers measured, in the table's column order.
std::vector<TCpuTier> Tiers;

// Runs f once per tier with that tier in use; their results in column order.
template <class F>
auto PerTier(F f) {
    std::vector<decltype(f())> out;
    for (TCpuTier tier : Tiers) {
        UseCpuTier(tier);
        out.push_back(f());
    }
    return out;
}

void Row(const std::string& figure, const std::string& reference, const std::vector<std::string>& tiers,
         const std::string& target = "", const std::string& verdict = "") {
    std::printf("  %-58s %14s", figure.c_str(), reference.c_str());
    for (std::size_t t = 0; t < Tiers.size(); ++t) std::printf(" %20s", t < tiers.size() ? tiers[t].c_str() : "");
    std::printf("  %-10s %s\n", target.c_str(), verdict.c_str());
    std::fflush(stdout);
}

std::string Times(double r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, r >= 100 ? "%.0fx" : "%.1fx", r);
    return buf;
}

// The verdicts of every tier, in column order: "ok" or "MISSED".
std::string Verdicts(const std::vector<bool>& met) {
    std::string out;
    for (bool m : met) out += std::string(out.empty() ? "" : " ") + (m ? "ok" : "MISSED");
    return out;
}

// A time per tier beside the reference's, with the ratio; judged against
// a least ratio (targetRatio > 0) or a longest time (limit > 0).
void TimeRow(const std::string& figure, const std::vector<double>& fast, double reference, double targetRatio,
             double limit = 0, const std::string& referenceNote = "") {
    std::vector<std::string> cells;
    std::vector<bool> met;
    for (double f : fast) {
        cells.push_back(Human(f) + (reference > 0 ? " (" + Times(reference / f) + ")" : ""));
        met.push_back((targetRatio <= 0 || reference / f >= targetRatio) && (limit <= 0 || f <= limit));
    }
    std::string target;
    if (targetRatio > 0) target = ">= " + Times(targetRatio);
    if (limit > 0) target += (target.empty() ? "<= " : ", <= ") + Human(limit);
    Row(figure, reference > 0 ? Human(reference) + referenceNote : referenceNote, cells, target,
        target.empty() ? "" : Verdicts(met));
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CopyFile(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// --- pair measures ---------------------------------------------------------

// The pairs of the "typical pair" rows: phrases of dialog up to 80 bytes.
std::vector<std::pair<std::string, std::string>> TypicalPairs(testgen::TDialogGenerator& gen) {
    std::vector<std::pair<std::string, std::string>> typical;
    while (typical.size() < 2000) {
        std::string a = gen.Phrase(), b = gen.Phrase();
        if (a.size() > 80 || b.size() > 80) continue;
        typical.emplace_back(std::move(a), std::move(b));
    }
    return typical;
}

// --fast-pairs ROUNDS: only the fast measure of the typical pairs, for a
// profiler or an instruction count (callgrind) of that one figure.
int FastPairsOnly(int rounds) {
    testgen::TDialogGenerator gen(101);
    const auto typical = TypicalPairs(gen);
    double sink = 0;
    for (int r = 0; r < rounds; ++r)
        for (const auto& p : typical) sink += FastSimilarity(p.first, p.second);
    std::printf("%zu pairs x %d rounds, sum %.6f\n", typical.size(), rounds, sink);
    return 0;
}

void PairFigures(bool quick) {
    testgen::TDialogGenerator gen(101);
    const auto typical = TypicalPairs(gen);  // then the longer pairs, from where the generator stands
    double sink = 0;
    const double budget = quick ? 0.2 : 1.0;
    {
        const auto f = PerTier([&] { return TimePerCall([&] { for (auto& p : typical) sink += FastSimilarity(p.first, p.second); }, budget) / typical.size(); });
        const double r = TimePerCall([&] { for (auto& p : typical) sink += reference::FastSimilarity(p.first, p.second); }, budget) / typical.size();
        TimeRow("fast measure, typical pair (phrases of 5..80 bytes)", f, r, 25);
    }
    {
        std::vector<std::pair<std::string, std::string>> few(typical.begin(), typical.begin() + 300);
        const auto f = PerTier([&] { return TimePerCall([&] { for (auto& p : few) sink += SlowSimilarity(p.first, p.second); }, budget) / few.size(); });
        const double r = TimePerCall([&] { for (auto& p : few) sink += reference::SlowSimilarity(p.first, p.second); }, budget) / few.size();
        TimeRow("slow measure, typical pair (phrases of 5..80 bytes)", f, r, 100);
    }
    for (std::size_t n : {std::size_t{1000}, std::size_t{10000}}) {
        const std::string a = testgen::DialogText(gen, n), b = testgen::DialogText(gen, n);
        const std::string label = std::to_string(n) + "-byte pair";
        const auto f = PerTier([&] { return TimePerCall([&] { sink += FastSimilarity(a, b); }, budget); });
        const double r = TimePerCall([&] { sink += reference::FastSimilarity(a, b); }, n > 1000 ? 0.0 : budget);
        TimeRow("fast measure, " + label, f, r, 0);
        const auto fs2 = PerTier([&] { return TimePerCall([&] { sink += SlowSimilarity(a, b); }, budget); });
        const double rs = TimePerCall([&] { sink += reference::SlowSimilarity(a, b); }, budget / 2);
        TimeRow("slow measure, " + label + " (both cut to 256)", fs2, rs, 0);
    }
    if (sink == 0.123) std::puts("");
}

// --- replies ---------------------------------------------------------------

struct TMemorySet {
    fs::path Dir;
    std::size_t Bytes = 0;  // both files
};

// Chat.mem (a small system memory) and User.mem of the given size.
TMemorySet MakeMemory(const fs::path& dir, std::size_t userBytes, std::uint64_t seed) {
    fs::create_directories(dir);
    testgen::TDialogGenerator gen(seed);
    const std::string system = gen.Memory(256 * 1024);
    const std::string user = gen.Memory(userBytes);
    WriteFile(dir / "Chat.mem", system);
    WriteFile(dir / "User.mem", user);
    return {dir, system.size() + user.size()};
}

TMemorySet CopyMemory(const TMemorySet& from, const fs::path& dir) {
    fs::create_directories(dir);
    CopyFile(from.Dir / "Chat.mem", dir / "Chat.mem");
    CopyFile(from.Dir / "User.mem", dir / "User.mem");
    return {dir, from.Bytes};
}

using TReplyFn = void (*)(TBrain&, bool, std::string&);

void PlainReply(TBrain& b, bool teaching, std::string& reply) { reference::MakeReply(b, teaching, reply); }
void FittingReply(TBrain& b, bool teaching, std::string& reply) {
    b.Options.Rules = TReplyRules::Fitting;
    MakeReply(b, teaching, reply);
}

// The turn cycle of the window: the human's phrase at index 0, the history
// cut to 4 lines, the reply (teaching on), the reply at index 0.
struct TConversation {
    explicit TConversation(std::uint64_t seed) : Gen(seed) {}
    testgen::TDialogGenerator Gen;
    std::vector<std::string> Start(TBrain& brain) {
        brain.Clear();
        for (const auto& l : Gen.Dialog(3)) brain.Insert(brain.Count(), l);
        return {};
    }
    double Turn(TBrain& brain, TReplyFn reply, std::string& said, bool teaching = true) {
        brain.Insert(0, Gen.Phrase());
        while (brain.Count() > 4) brain.Delete(brain.Count() - 1);
        const auto t = Clock::now();
        reply(brain, teaching, said);
        const double s = Seconds(t);
        // Engines that choose differently would otherwise talk on about
        // different lines, some far longer than others: then the next
        // reply's cost says more about the line than about the engine.
        brain.Insert(0, SameDialog ? Gen.Phrase() : said);
        return s;
    }
    bool SameDialog = false;  // the history goes on with a generated line, not the reply
};

struct TReplyTimes {
    double First = 0, Following = 0;
    std::vector<std::string> Replies;
};

// First reply: a fresh history (nothing kept), best of `firsts`; then
// `following` turns of the same history, median.
TReplyTimes ReplySeries(const TMemorySet& m, TReplyFn reply, int firsts, int following, bool sameDialog = false) {
    TReplyTimes out;
    out.First = 1e300;
    std::unique_ptr<TBrain> brain;
    TConversation talk(777);
    for (int i = 0; i < firsts; ++i) {
        brain = std::make_unique<TBrain>((m.Dir / "Chat.mem").string(), (m.Dir / "User.mem").string());
        talk = TConversation(777);
        talk.SameDialog = sameDialog;
        talk.Start(*brain);
        RandSeed(4242);
        std::string said;
        out.First = std::min(out.First, talk.Turn(*brain, reply, said));
        if (i == 0) out.Replies.push_back(said);
    }
    std::vector<double> times;
    for (int i = 0; i < following; ++i) {
        std::string said;
        times.push_back(talk.Turn(*brain, reply, said));
        out.Replies.push_back(said);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        out.Following = times[times.size() / 2];
    }
    return out;
}

// Peak resident memory, in MB, of this program run again as
// `self child dir what` (-1 when it fails).
double ChildPeakMegabytes(const char* self, const char* child, const fs::path& dir, const char* what) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self, self, child, dir.c_str(), what, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Peak resident memory of a child process that makes the first reply and
// one more on the memory in dir, in MB. Teaching is off: the files stay
// as they are.
double PeakMegabytes(const char* self, const fs::path& dir, const char* engine) {
    return ChildPeakMegabytes(self, "--peak-child", dir, engine);
}

int PeakChild(const char* dir, const std::string& engine) {
    TBrain brain((fs::path(dir) / "Chat.mem").string(), (fs::path(dir) / "User.mem").string());
    TConversation talk(777);
    talk.Start(brain);
    std::string said;
    TReplyFn fn = engine == "fast" ? static_cast<TReplyFn>(MakeReply) : PlainReply;
    talk.Turn(brain, fn, said, false);
    talk.Turn(brain, fn, said, false);
    return 0;
}

// A memory line that came back as the reply and is now the dialog: every
// context line of the memory in dir faces it. Run in a child process under
// an address-space limit and a time limit; prints nothing.
int DialogLineChild(const char* dir) {
    TBrain brain((fs::path(dir) / "Chat.mem").string(), (fs::path(dir) / "User.mem").string());
    brain.Add(ReadWholeFile((fs::path(dir) / "line").string()));
    std::string reply;
    MakeReply(brain, false, reply);
    return 0;
}

struct TChildRun {
    double Seconds = 0, PeakMegabytes = 0;
    std::string Outcome;  // "" when the reply came
};

TChildRun RunDialogLineChild(const char* self, const fs::path& dir, std::size_t addressSpace, unsigned timeLimit) {
    const auto t = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        ::alarm(timeLimit);
        ::execl(self, self, "--dialog-line-child", dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    TChildRun run;
    run.Seconds = Seconds(t);
    run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        run.Outcome = "stopped after " + std::to_string(timeLimit) + " s";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Outcome = "failed (out of its " + std::to_string(addressSpace >> 20) + " MB?)";
    return run;
}

// Read once and split: what any reply that reads the files must pay.
void FloorFigures(const TMemorySet& m, const std::string& label) {
    const std::string user = (m.Dir / "User.mem").string(), system = (m.Dir / "Chat.mem").string();
    std::size_t sink = 0;
    // The plain way: a fresh string per file and one per line.
    const double plain = TimePerCall([&] {
        for (const auto* name : {&system, &user}) {
            TStringList lines;
            lines.SetText(ReadWholeFile(*name));
            sink += static_cast<std::size_t>(lines.Count());
        }
    }, 0.0, 2);
    // Into a buffer kept warm from call to call, lines only found.
    std::string buffer;
    const double warm = TimePerCall([&] {
        for (const auto* name : {&system, &user}) {
            ReadWholeFile(*name, buffer);
            ForEachLine(buffer.data(), buffer.size(), [&](const char*, std::size_t) { ++sink; });
        }
    }, 0.0, 3);
    // The same for every tier: shown in the first column.
    Row("floor, " + label + ": read + split (plain | warm buffer)", Human(plain), {Human(warm)});
    if (sink == 1) std::puts("");
}
// The rows of lines far longer than phrases: a 10 MB memory of one line
// against a 10,000-byte phrase, the line as context, and the line in the
// dialog facing 4,000 blocks.
// The fitting rules beside the classic ones at the tier a plain run uses:
// first and following replies on the large memory, the two alternated
// `rounds` times (each on its own copy) and the best of each kept, so that
// other work on the machine weighs on both alike. Both talk through the
// same dialog (the history goes on with generated lines, not the replies).
void RulesFigures(const TMemorySet& m, const std::string& label, const fs::path& root, int rounds) {
    TReplyTimes classic, fitting;
    classic.First = classic.Following = fitting.First = fitting.Following = 1e300;
    for (int k = 0; k < rounds; ++k) {
        for (TReplyFn fn : {static_cast<TReplyFn>(MakeReply), static_cast<TReplyFn>(FittingReply)}) {
            const TReplyTimes t = ReplySeries(CopyMemory(m, root / ("rules-" + std::to_string(k))), fn, 2, 5, true);
            TReplyTimes& best = fn == FittingReply ? fitting : classic;
            best.First = std::min(best.First, t.First);
            best.Following = std::min(best.Following, t.Following);
            std::error_code ignored;
            fs::remove_all(root / ("rules-" + std::to_string(k)), ignored);
        }
    }
    const auto row = [&](const std::string& what, double c, double f) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.3fx", f / c);
        Row("MakeReply " + label + ", " + what + ": classic / fitting", Human(c), {Human(f) + " (" + ratio + ")"},
            "<= 1.10x", f <= 1.10 * c ? "ok" : "MISSED");
    };
    row("first reply", classic.First, fitting.First);
    row("following reply (median)", classic.Following, fitting.Following);
}

// --- memories of years -----------------------------------------------------

// A memory of about `bytes` in dir: generated like the 100 MB one (teaching
// blocks of short phrases), or varied text (longer lines, a wide
// vocabulary, few repeats; TDialogGenerator::VariedMemory). Kept files of
// the right size are used as they are.
TMemorySet YearsMemory(const fs::path& dir, std::size_t bytes, bool varied) {
    fs::create_directories(dir);
    std::error_code e1, e2;
    const auto have = fs::file_size(dir / "User.mem", e1) + fs::file_size(dir / "Chat.mem", e2);
    if (!e1 && !e2 && fs::file_size(dir / "User.mem") >= bytes && fs::file_size(dir / "User.mem") < bytes + bytes / 50)
        return {dir, static_cast<std::size_t>(have)};
    testgen::TDialogGenerator gen(varied ? 5 : 2);
    const std::string system = gen.Memory(256 * 1024);
    WriteFile(dir / "Chat.mem", system);
    std::size_t user = 0;
    {
        // Written in pieces: the whole text need not be held at once.
        std::ofstream out(dir / "User.mem", std::ios::binary | std::ios::trunc);
        while (user < bytes) {
            const std::string piece = varied ? gen.VariedMemory(std::min<std::size_t>(64 << 20, bytes - user))
                                             : gen.Memory(std::min<std::size_t>(64 << 20, bytes - user));
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            user += piece.size();
        }
    }
    return {dir, system.size() + user};
}

// Peak resident memory of a child process that opens a dialog (the
// program's first line), answers the first phrase and two more, teaching
// off, by the rules named.
int YearsPeakChild(const char* dir, const std::string& rules) {
    TBrain brain((fs::path(dir) / "Chat.mem").string(), (fs::path(dir) / "User.mem").string());
    TReplyFn fn = rules == "fitting" ? static_cast<TReplyFn>(FittingReply) : static_cast<TReplyFn>(MakeReply);
    std::string said;
    fn(brain, false, said);
    TConversation talk(777);
    talk.Start(brain);
    for (int k = 0; k < 3; ++k) talk.Turn(brain, fn, said, false);
    return 0;
}

// --years-probe DIR classic|fitting TURNS: the start, the first reply and
// TURNS following ones on the memory in DIR (teaching off, the files stay
// as they are), each time printed: for a profiler.
int YearsProbe(const char* dir, const std::string& rules, int turns) {
    TBrain brain((fs::path(dir) / "Chat.mem").string(), (fs::path(dir) / "User.mem").string());
    TReplyFn fn = rules == "fitting" ? static_cast<TReplyFn>(FittingReply) : static_cast<TReplyFn>(MakeReply);
    std::string said;
    const auto peak = [] {
        struct rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    };
    auto t = Clock::now();
    fn(brain, false, said);
    std::printf("start %.3f s, peak %.0f MB\n", Seconds(t), peak());
    TConversation talk(777);
    talk.Start(brain);
    for (int k = 0; k <= turns; ++k) {
        const double s = talk.Turn(brain, fn, said, false);
        std::printf("%s %.3f s, peak %.0f MB\n", k == 0 ? "first" : "following", s, peak());
    }
    return 0;
}

double YearsPeakMegabytes(const char* self, const fs::path& dir, const char* rules) {
    return ChildPeakMegabytes(self, "--years-peak-child", dir, rules);
}

// The engine's part of the program's start: a fresh history over the
// memory opens the dialog (an empty dialog; the program says the first
// line). Best of `runs`.
double StartSeconds(const TMemorySet& m, TReplyFn fn, int runs) {
    double best = 1e300;
    for (int k = 0; k < runs; ++k) {
        TBrain brain((m.Dir / "Chat.mem").string(), (m.Dir / "User.mem").string());
        RandSeed(4242);
        std::string reply;
        const auto t = Clock::now();
        fn(brain, false, reply);
        best = std::min(best, Seconds(t));
    }
    return best;
}

const char* const YearsNote =
    "Memories of years (the tier a plain run uses): start = a fresh history opens the dialog (best of 2); first and "
    "following as above;\npeak = a process that opens the dialog and answers three phrases, teaching off.";

// The rows of memories of about `bytes` (a year's teaching and more), both
// rule sets, at the tier in use, beside the targets. Each series teaches its
// own copy of the memory.
void YearsFigures(const char* self, const fs::path& root, std::size_t bytes, const fs::path& keep) {
    const std::size_t mb = std::size_t{1} << 20;
    const std::string size = bytes % (1024 * mb) == 0 ? std::to_string(bytes / (1024 * mb)) + " GB"
                                                       : std::to_string(bytes / mb) + " MB";
    // One cell, in the column of the tier in use.
    const auto cells = [](const std::string& cell) {
        std::vector<std::string> v(Tiers.size());
        for (std::size_t t = 0; t < Tiers.size(); ++t)
            if (Tiers[t] == CurrentCpuTier()) v[t] = cell;
        return v;
    };
    const auto timeRow = [&](const std::string& figure, double seconds, double limit) {
        Row(figure, "", cells(Human(seconds)), "<= " + Human(limit), seconds <= limit ? "ok" : "MISSED");
    };
    for (const bool varied : {false, true}) {
        const fs::path dir = (keep.empty() ? root : keep) / (varied ? "years-varied" : "years-generated");
        const auto made = Clock::now();
        const TMemorySet set = YearsMemory(dir, bytes, varied);
        const std::string label = size + (varied ? " varied text" : " generated");
        std::printf("  (%s: memory of %.0f MB ready in %.0f s)\n", label.c_str(), static_cast<double>(set.Bytes) / mb,
                    Seconds(made));
        for (const bool fitting : {false, true}) {
            const TReplyFn fn = fitting ? static_cast<TReplyFn>(FittingReply) : static_cast<TReplyFn>(MakeReply);
            const std::string what = "MakeReply " + label + (fitting ? ", fitting" : ", classic");
            const TMemorySet copy = CopyMemory(set, root / "years-copy");
            timeRow(what + ": start to the first line", StartSeconds(copy, fn, 2), 0.6);
            const TReplyTimes t = ReplySeries(copy, fn, 3, 5);
            timeRow(what + ": first reply", t.First, 0.6);
            timeRow(what + ": following reply (median)", t.Following, 0.25);
            std::error_code ignored;
            fs::remove_all(root / "years-copy", ignored);
            const double peak = YearsPeakMegabytes(self, set.Dir, fitting ? "fitting" : "classic");
            const double files = static_cast<double>(set.Bytes) / mb;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.0f MB, %.2fx size", peak, peak / files);
            Row(what + ": peak memory", "", cells(cell), "<= 1.3x size", peak > 0 && peak <= 1.3 * files ? "ok" : "MISSED");
        }
        if (keep.empty()) {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
}

void LongLineFigures(const char* self, const fs::path& root, bool quick) {
    const std::size_t mb = std::size_t{1} << 20;
    testgen::TDialogGenerator gen(303);
    const fs::path dir = root / "one-line";
    fs::create_directories(dir);
    std::string line = testgen::DialogText(gen, (quick ? 2 : 10) * mb);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    WriteFile(dir / "User.mem", line);
    const std::string phrase = testgen::DialogText(gen, 10000);
    const auto one = [&](TReplyFn fn) {
        TBrain brain((dir / "Chat.mem").string(), (dir / "User.mem").string());
        brain.Insert(0, phrase);
        std::string reply;
        const auto t = Clock::now();
        fn(brain, false, reply);
        return Seconds(t);
    };
    const auto f = PerTier([&] { return one(MakeReply); });
    const double r = one(PlainReply);
    const std::string label = std::to_string(line.size() / mb) + " MB one-line memory, 10,000-byte phrase";
    TimeRow("MakeReply, " + label, f, r, 0, 1.0);
    // The same line as the context of a block: now it is measured.
    WriteFile(dir / "User.mem", line + "\r\n" + gen.Phrase() + "\r\n");
    const auto f2 = PerTier([&] { return one(MakeReply); });
    TimeRow("MakeReply, the same line as context (measured against it)", f2, 0, 0, 0.5, "(not run)");

    // The line came back as the reply: now it is the dialog, and the
    // context lines of ordinary blocks face it: each set of them costs one
    // reading of the line.
    WriteFile(dir / "User.mem", "\r\n" + line + "\r\n");
    WriteFile(dir / "line", line);
    std::string blocks;
    int written = 0;
    for (int count : {4000, 40000}) {
        for (; written < count; ++written) blocks += "\r\n" + gen.Phrase() + "\r\n" + gen.Phrase() + "\r\n";
        WriteFile(dir / "Chat.mem", blocks);
        const TChildRun run = RunDialogLineChild(self, dir, std::size_t{1536} << 20, 60);
        char peak[64];
        std::snprintf(peak, sizeof peak, "%.0f MB", run.PeakMegabytes);
        const bool met = run.Outcome.empty() && run.Seconds < 2 && run.PeakMegabytes < 500;
        char label[128];
        std::snprintf(label, sizeof label, "MakeReply, %zu MB dialog line, %d,000 blocks facing it",
                      line.size() / mb, count / 1000);
        Row(label, "(not run)", {(run.Outcome.empty() ? Human(run.Seconds) : run.Outcome) + ", " + peak},
            "< 2 s, < 500 MB", met ? "ok" : "MISSED");
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) return PeakChild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--dialog-line-child") == 0) return DialogLineChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--fast-pairs") == 0) return FastPairsOnly(std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--years-peak-child") == 0) return YearsPeakChild(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--years-probe") == 0) return YearsProbe(argv[2], argv[3], std::atoi(argv[4]));
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const bool longLinesOnly = argc > 1 && std::strcmp(argv[1], "--long-lines") == 0;
    const bool rulesOnly = argc > 1 && std::strcmp(argv[1], "--rules") == 0;
    const bool yearsOnly = argc > 1 && std::strcmp(argv[1], "--gigabyte") == 0;
    std::size_t yearsBytes = std::size_t{1} << 30;
    fs::path keep;
    for (int k = 2; yearsOnly && k < argc; ++k) {
        if (std::strcmp(argv[k], "--keep") == 0 && k + 1 < argc) keep = argv[++k];
        else yearsBytes = static_cast<std::size_t>(std::atol(argv[k])) << 20;
    }
    const std::size_t mb = std::size_t{1} << 20;
    const std::size_t small = (quick ? 2 : 10) * mb, large = (quick ? 20 : 100) * mb;
    const std::string smallLabel = std::to_string(small / mb) + " MB", largeLabel = std::to_string(large / mb) + " MB";

    char tmpl[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root(tmpl);
    const auto start = Clock::now();
    // What a plain run of the program would use (VELMORA_CPU included).
    const TCpuTier chosen = CurrentCpuTier();
    const std::string chosenTarget = CpuTargetName();
    Tiers = rulesOnly || yearsOnly ? std::vector<TCpuTier>{chosen} : SupportedCpuTiers();
    std::printf("velmora_bench: the engine at each processor tier beside the plain reference engine; %zu worker "
                "threads; times are the best of a few runs unless noted.\nA plain run here uses tier %s (%s).\n\n",
                WorkerCount(), CpuTierName(chosen), chosenTarget.c_str());
    std::printf("  %-58s %14s", "figure", "reference");
    for (TCpuTier t : Tiers) std::printf(" %20s", CpuTierName(t));
    std::printf("  %-10s %s\n", "target", "verdict per tier");

    if (rulesOnly) {
        // Only the tier a plain run uses (VELMORA_CPU chooses it).
        const TMemorySet set = MakeMemory(root / "large", large, 2);
        RulesFigures(set, largeLabel, root, 3);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return 0;
    }
    if (yearsOnly) {
        YearsFigures(argv[0], root, yearsBytes, keep);
        std::printf("\n%s\n", YearsNote);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return 0;
    }
    if (longLinesOnly) {
        LongLineFigures(argv[0], root, false);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return 0;
    }
    PairFigures(quick);

    // The settings file as a turn reads it (nine values), grown to 160,000
    // junk lines: the first read parses it once, the following find it kept
    // (one stat each) until it changes.
    {
        std::string junk = "[Main]\r\nTeaching=1\r\n";
        for (int k = 0; k < 160000; ++k) junk += "junk line " + std::to_string(k) + " without an equals sign\r\n";
        junk += "[Style0]\r\nName=x\r\n";
        // Just written: reads within the file system's clock tick (and a
        // margin) parse it each time; the best batch of a turn's reads
        // comes after that and finds the kept parse.
        WriteFile(root / "velmora.ini", junk);
        const TIniFile ini((root / "velmora.ini").string());
        std::size_t sink = 0;
        const auto t = Clock::now();
        sink += ini.ReadString("Style0", "Name", "").size();
        const double first = Seconds(t);
        const double turn = TimePerCall([&] {
            for (int k = 0; k < 9; ++k) sink += ini.ReadString("Style0", "Name", "").size();
        }, 0.2);
        Row("ini of 160,000 lines: first read", "", {Human(first)});
        Row("ini of 160,000 lines: the nine reads of a turn, unchanged file", "", {Human(turn)}, "< 1 ms",
            turn < 0.001 ? "ok" : "MISSED");
        if (sink == 1) std::puts("");
    }

    const TMemorySet smallSet = MakeMemory(root / "small", small, 1);
    const TMemorySet largeSet = MakeMemory(root / "large", large, 2);

    // Replies: a fresh history (nothing kept) for the first reply; then
    // the same history turn after turn, teaching on, as the window runs it.
    // Each tier teaches its own copy of the memory.
    int copy = 0;
    const auto series = [&](const TMemorySet& set, TReplyFn fn, int firsts, int following) {
        return ReplySeries(CopyMemory(set, root / ("copy-" + std::to_string(copy++))), fn, firsts, following);
    };
    const std::vector<TReplyTimes> fastSmall = PerTier([&] { return series(smallSet, MakeReply, 3, 5); });
    const TReplyTimes plainSmall = series(smallSet, PlainReply, 1, 2);
    const std::vector<TReplyTimes> fastLarge = PerTier([&] { return series(largeSet, MakeReply, 3, 5); });
    const TReplyTimes plainLarge = series(largeSet, PlainReply, 1, 1);
    const auto field = [](const std::vector<TReplyTimes>& v, double TReplyTimes::*f) {
        std::vector<double> out;
        for (const auto& t : v) out.push_back(t.*f);
        return out;
    };
    std::vector<std::string> sameCells;
    std::vector<bool> sameMet;
    for (std::size_t t = 0; t < Tiers.size(); ++t) {
        const bool same =
            std::equal(plainSmall.Replies.begin(), plainSmall.Replies.end(), fastSmall[t].Replies.begin()) &&
            std::equal(plainLarge.Replies.begin(), plainLarge.Replies.end(), fastLarge[t].Replies.begin());
        sameCells.push_back(same ? "yes" : "NO");
        sameMet.push_back(same);
    }
    TimeRow("MakeReply " + smallLabel + ", first reply", field(fastSmall, &TReplyTimes::First), plainSmall.First, 0);
    TimeRow("MakeReply " + smallLabel + ", following reply (median)", field(fastSmall, &TReplyTimes::Following),
            plainSmall.Following, 0);
    TimeRow("MakeReply " + largeLabel + ", first reply", field(fastLarge, &TReplyTimes::First), plainLarge.First, 0,
            quick ? 0 : 0.30);
    TimeRow("MakeReply " + largeLabel + ", following reply (median)", field(fastLarge, &TReplyTimes::Following),
            plainLarge.Following, 0, quick ? 0 : 0.15);
    Row("same replies as the reference (" + std::to_string(plainSmall.Replies.size() + plainLarge.Replies.size()) +
            " turns)",
        "", sameCells, "all", Verdicts(sameMet));

    FloorFigures(largeSet, largeLabel);
    UseCpuTier(chosen);
    RulesFigures(largeSet, largeLabel, root, quick ? 1 : 2);

    // Peak memory in separate processes, at the tier a plain run uses.
    {
        UseCpuTier(chosen);
        const double fastPeak = PeakMegabytes(argv[0], largeSet.Dir, "fast");
        const double plainPeak = PeakMegabytes(argv[0], largeSet.Dir, "plain");
        const double size = static_cast<double>(largeSet.Bytes) / mb;
        char f[64], r[64];
        std::snprintf(f, sizeof f, "%.0f MB, %.2fx size", fastPeak, fastPeak / size);
        std::snprintf(r, sizeof r, "%.0f MB", plainPeak);
        std::vector<std::string> cells(Tiers.size());
        for (std::size_t t = 0; t < Tiers.size(); ++t)
            if (Tiers[t] == chosen) cells[t] = f;
        Row("peak memory, " + largeLabel + " (" + std::to_string(static_cast<int>(size)) + " MB of memory files)", r,
            cells, "< 2.5x size", fastPeak / size < 2.5 ? "ok" : "MISSED");
    }

    LongLineFigures(argv[0], root, quick);
    UseCpuTier(chosen);
    YearsFigures(argv[0], root, quick ? 64 * mb : std::size_t{1} << 30, fs::path());

    std::printf("\nFirst reply: best of 3 fresh histories (the reference: one). Following: the dialog moved on by "
                "one turn, teaching on (median of 5; the reference: of 1..2).\nPeak memory: resident maximum of a "
                "process making the first reply and one more (the peak of the engine's own buffers is the first).\n"
                "%s\nTotal bench time %.0f s.\n",
                YearsNote,
                Seconds(start));
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
