/*
 * Builds a system memory from UTF-8 memory sources, runs the reply engine over judged exchanges
 * and lessons, and scores each reply. The constructor joins the sources into Chat.mem in the work
 * folder and keeps a running block count per source, so a chosen block can be traced back to its
 * file. Brain keeps up to four TBrain objects, keyed by lessons and rules, and clears each one
 * before handing it out. Reply and LessonHits feed the dialog lines and then seed the random
 * generator right before MakeReply, so the same seed gives the same reply. JudgeReport tallies
 * both rule sets per kind into a text table, and it teaches the lessons before asking any of them
 * back.
 */
#include "Judge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/memory/UMemoryBlocks.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {
// A typed text as the engine gets it from the window or the console.
std::string Typed(const std::string& utf8) { return WinToDos(Utf8ToCp1251(utf8)); }

// The search resumes past the inserted text, so a `to` that contains `from` is not replaced again.
void Replace(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The text padded with spaces to `width` characters (UTF-8).
std::string Padded(const std::string& utf8, std::size_t width) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). For example "ёж" is 4
    // bytes but 2 characters, so width 28 adds 26 spaces; longer text gets no spaces and is not
    // cut.
    std::size_t chars = 0;
    for (const char c : utf8) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return utf8 + std::string(chars < width ? width - chars : 0, ' ');
}

// Returns "-" for zero replies, which avoids a division by zero. Otherwise it keeps one decimal:
// 17 of 20 gives "85.0 %".
std::string Percent(int part, int whole) {
    if (whole == 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", 100.0 * part / whole);
    return buf;
}
}  // namespace

// Sources holds running totals. Files with 3 and 5 blocks give ("a", 3) and ("b", 8), so SourceOf
// can map a block index of the joined memory back to a file name.
TJudge::TJudge(const std::vector<std::string>& sources, std::string workFolder) : Folder(std::move(workFolder)) {
    std::vector<std::string> texts;
    std::size_t blocks = 0;
    for (const std::string& file : sources) {
        texts.push_back(ReadWholeFile(file));
        blocks += SplitMemoryBlocks(ImportMemoryText(texts.back())).size();
        Sources.emplace_back(std::filesystem::path(file).filename().string(), blocks);
    }
    // This code writes nothing to User.mem. The brains without lessons read it as the empty user
    // memory.
    ChatMem = (std::filesystem::path(Folder) / "Chat.mem").string();
    EmptyUserMem = (std::filesystem::path(Folder) / "User.mem").string();
    LessonsMem = (std::filesystem::path(Folder) / "Lessons.mem").string();
    // This appends, so a Chat.mem already in the folder would be added to; hence the constructor's
    // demand for an empty folder.
    AppendToFile(ChatMem, ImportMemoryText(JoinMemorySources(texts)));
}

// Compares bare file names, as the constructor stored them, without folders.
bool TJudge::HasSource(const std::string& name) const {
    return std::any_of(Sources.begin(), Sources.end(), [&](const auto& s) { return s.first == name; });
}

// Returns the first source whose running total exceeds the index. With ("a", 3) and ("b", 8),
// block 3 gives "b", and block 8 gives an empty string.
std::string TJudge::SourceOf(std::size_t block) const {
    for (const auto& [name, upTo] : Sources)
        if (block < upTo) return name;
    return {};
}

// The second index is 1 for the fitting rules. A brain is built on first use and reused
// afterwards. Clear runs on every call, so a reply only sees the lines fed after this call.
TBrain& TJudge::Brain(TReplyRules rules, bool lessons) {
    std::unique_ptr<TBrain>& brain = Brains[lessons][rules == TReplyRules::Fitting];
    if (!brain) {
        TEngineOptions options;
        options.Rules = rules;
        brain = std::make_unique<TBrain>(ChatMem, lessons ? LessonsMem : EmptyUserMem, options);
    }
    brain->Clear();
    return *brain;
}

TJudgedReply TJudge::Reply(const TJudgedExchange& x, TReplyRules rules, std::uint32_t seed) {
    TBrain& brain = Brain(rules, false);
    const std::size_t first = x.Dialog.size() > 4 ? x.Dialog.size() - 4 : 0;
    for (std::size_t k = first; k < x.Dialog.size(); ++k) brain.Insert(0, Typed(x.Dialog[k].Text));
    // The seed is set after feeding and just before MakeReply, so each seed picks repeatably among
    // equal candidates.
    RandSeed(seed);
    std::string reply;
    MakeReply(brain, false, reply);
    const TReplyReport& report = brain.LastReply;

    TJudgedReply r;
    // Undoes Typed: look-alike letters are restored, then the text goes from the DOS code page to
    // the Windows one, then to UTF-8.
    r.Text = Cp1251ToUtf8(DosToWin(RestoreLookAlikes(reply)));
    // The raw reply is compared, before any conversion.
    r.Question = reply == "?";
    r.Floor = report.Floor;
    const std::string form = MatchForm(r.Text);
    // Echo compares match forms, so a reply that differs from the person's line only in case or
    // punctuation still counts as an echo.
    r.Echo = !x.Dialog.empty() && form == MatchForm(x.Dialog.back().Text);
    // Any "-" fragment that starts a word of the reply marks it wrong.
    for (const std::string& f : x.Wrong) r.Wrong = r.Wrong || ContainsFragment(form, MatchForm(f));
    bool fits = false;
    for (const std::string& f : x.Fits) fits = fits || ContainsFragment(form, MatchForm(f));
    // When the engine chose a block from file 0, the source file of that block is looked up. An
    // "@" line naming that file makes the reply fit.
    if (report.HasChoice && report.Chosen.File == 0) {
        const std::string source = SourceOf(report.Chosen.Block);
        fits = fits || std::find(x.Files.begin(), x.Files.end(), source) != x.Files.end();
    }
    // A floor reply fits only when the exchange is marked "~ floor".
    fits = fits || (r.Floor && x.Floor);
    // A wrong fragment or a bare "?" cancels every reason to fit.
    r.Fits = fits && !r.Wrong && !r.Question;
    return r;
}

// Each lesson becomes one block, from a dialog listed answer, phrase, then the optional line
// before. The old file is removed first, so a second call replaces the lessons instead of adding
// to them.
void TJudge::TeachLessons(const std::vector<TJudgedLesson>& lessons) {
    std::string text;
    for (const TJudgedLesson& l : lessons) {
        TStringList dialog;  // newest first, as the direct-teaching tool builds it
        dialog.Add(Typed(l.Answer));
        dialog.Add(Typed(l.Phrase));
        if (!l.Before.empty()) dialog.Add(Typed(l.Before));
        text += TeachingBlock(dialog);
    }
    std::filesystem::remove(LessonsMem);
    AppendToFile(LessonsMem, text);
}

// Uses the lesson brain over Lessons.mem. With afterExchange set, a greeting and its reply come
// before the question. Both the reply and the lesson's answer pass through NormalizePhrase before
// they are compared. The result runs from 0 to seeds.
int TJudge::LessonHits(const TJudgedLesson& lesson, const std::string& question, TReplyRules rules, int seeds,
                       bool afterExchange) {
    TBrain& brain = Brain(rules, true);
    if (afterExchange) {
        brain.Insert(0, Typed("привет"));
        brain.Insert(0, Typed("Привет! Как твои дела?"));
    }
    brain.Insert(0, Typed(question));
    const std::string answer = NormalizePhrase(Typed(lesson.Answer));
    int hits = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        RandSeed(static_cast<std::uint32_t>(seed));
        std::string reply;
        MakeReply(brain, false, reply);
        hits += NormalizePhrase(reply) == answer;
    }
    return hits;
}

// Works in CP1251, where Latin A–Z and Cyrillic А–Я (0xC0–0xDF) lie 0x20 below their small
// letters; Ё (0xA8) and ё (0xB8) are 0x10 apart, so they need their own case. Only the person's
// lines change.
TJudgedExchange InSmallLetters(TJudgedExchange x) {
    for (TJudgedLine& l : x.Dialog) {
        if (!l.Human) continue;
        std::string win = Utf8ToCp1251(l.Text);
        for (char& c : win) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) c = static_cast<char>(b + 0x20);
            else if (b == 0xA8) c = static_cast<char>(0xB8);  // Ё
        }
        l.Text = Cp1251ToUtf8(win);
    }
    return x;
}

// Replaces ё and Ё directly in the UTF-8 text of the person's lines.
TJudgedExchange WithoutYo(TJudgedExchange x) {
    for (TJudgedLine& l : x.Dialog) {
        if (!l.Human) continue;
        Replace(l.Text, "ё", "е");
        Replace(l.Text, "Ё", "Е");
    }
    return x;
}

namespace {
// Each bool adds as 0 or 1, so the counters are numbers of replies.
struct TTally {
    int Replies = 0, Fits = 0, Wrong = 0, Floors = 0, Echoes = 0, Questions = 0;
    void Add(const TJudgedReply& r) {
        ++Replies;
        Fits += r.Fits;
        Wrong += r.Wrong;
        Floors += r.Floor;
        Echoes += r.Echo;
        Questions += r.Question;
    }
};

// Exchanges counts exchanges. The tallies count replies, which is exchanges times seeds.
struct TRow {
    std::string Name;
    int Exchanges = 0;
    TTally Classic, Fitting;
};

// The columns are the name padded to 28 characters, the exchange count, the classic fit and "-"
// shares, then the fitting fit, "-" and floor shares.
std::string RowText(const TRow& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "  %s %5d   %8s %8s   %8s %8s %8s\n", Padded(r.Name, 28).c_str(), r.Exchanges,
                  Percent(r.Classic.Fits, r.Classic.Replies).c_str(), Percent(r.Classic.Wrong, r.Classic.Replies).c_str(),
                  Percent(r.Fitting.Fits, r.Fitting.Replies).c_str(), Percent(r.Fitting.Wrong, r.Fitting.Replies).c_str(),
                  Percent(r.Fitting.Floors, r.Fitting.Replies).c_str());
    return buf;
}
}  // namespace

// The run lambda is called with countAll false for the small-letter and е variants. That keeps
// them out of the "all" row and the miss list.
std::string JudgeReport(TJudge& judge, const TJudgedSet& set, int seeds, int lessonSeeds, bool misses) {
    std::string out;
    std::vector<std::string> kinds;
    std::map<std::string, TRow> rows;
    TRow all;
    all.Name = "all";
    std::string missText;
    const auto run = [&](const TJudgedExchange& x, TRow& row, bool countAll) {
        ++row.Exchanges;
        if (countAll) ++all.Exchanges;
        for (int seed = 1; seed <= seeds; ++seed) {
            const TJudgedReply c = judge.Reply(x, TReplyRules::Classic, static_cast<std::uint32_t>(seed));
            const TJudgedReply f = judge.Reply(x, TReplyRules::Fitting, static_cast<std::uint32_t>(seed));
            row.Classic.Add(c);
            row.Fitting.Add(f);
            if (countAll) {
                all.Classic.Add(c);
                all.Fitting.Add(f);
            }
            // One miss line per failing seed, for the fitting rules only.
            if (misses && countAll && !f.Fits)
                missText += "  " + x.Where + " [" + x.Kind + "] seed " + std::to_string(seed) + ": \"" +
                            x.Dialog.back().Text + "\" -> \"" + f.Text + "\"" + (f.Wrong ? " (a '-' fragment)" : "") +
                            "\n";
        }
    };
    // kinds keeps the order in which kinds first appear, for the table; the map only looks rows
    // up. The variant rows are not added to kinds; each is printed right after its base row.
    for (const TJudgedExchange& x : set.Exchanges) {
        if (!rows.count(x.Kind)) {
            kinds.push_back(x.Kind);
            rows[x.Kind].Name = x.Kind;
        }
        run(x, rows[x.Kind], true);
        if (x.Kind == "capitals") {
            rows["capitals (small letters)"].Name = "capitals (small letters)";
            run(InSmallLetters(x), rows["capitals (small letters)"], false);
        } else if (x.Kind == "yo") {
            rows["yo (е for ё)"].Name = "yo (е for ё)";
            run(WithoutYo(x), rows["yo (е for ё)"], false);
        }
    }
    out += "Replies that fit, " + std::to_string(seeds) + " seeds per exchange, empty User.mem ('-': a \"-\" fragment "
           "matched; floor: the floor line was said)\n";
    char head[256];
    std::snprintf(head, sizeof head, "  %-28s %5s   %8s %8s   %8s %8s %8s\n", "kind", "exch.", "classic", "-", "fitting",
                  "-", "floor");
    out += head;
    for (const std::string& k : kinds) {
        out += RowText(rows[k]);
        if (k == "capitals" && rows.count("capitals (small letters)")) out += RowText(rows["capitals (small letters)"]);
        if (k == "yo" && rows.count("yo (е for ё)")) out += RowText(rows["yo (е for ё)"]);
    }
    out += RowText(all);
    out += "  echoes (reply = the person's phrase): classic " + std::to_string(all.Classic.Echoes) + ", fitting " +
           std::to_string(all.Fitting.Echoes) + "; \"?\": classic " + std::to_string(all.Classic.Questions) +
           ", fitting " + std::to_string(all.Fitting.Questions) + "\n";

    // All lessons are taught once, into one Lessons.mem, before any LessonHits.
    if (!set.Lessons.empty()) {
        judge.TeachLessons(set.Lessons);
        out += "\nDirect lessons (" + std::to_string(set.Lessons.size()) + ", all taught in one User.mem), seeds of " +
               std::to_string(lessonSeeds) + " that bring the answer back; fitting rules (classic in brackets)\n";
        char lh[256];
        std::snprintf(lh, sizeof lh, "  %-40s %12s %12s %12s %12s\n", "lesson", "exact", "without ?", "reworded",
                      "after hello");
        out += lh;
        // Each minimum starts at lessonSeeds, the most a lesson can score, and keeps the lowest
        // count under the fitting rules; classic counts do not change it. The "after hello" column
        // passes `unused`, so it has no minimum.
        int minExact = lessonSeeds, minBare = lessonSeeds, minReworded = lessonSeeds;
        const auto cell = [&](const TJudgedLesson& l, const std::string& q, bool after, int& least) {
            const int f = judge.LessonHits(l, q, TReplyRules::Fitting, lessonSeeds, after);
            const int c = judge.LessonHits(l, q, TReplyRules::Classic, lessonSeeds, after);
            least = std::min(least, f);
            return std::to_string(f) + " (" + std::to_string(c) + ")";
        };
        for (const TJudgedLesson& l : set.Lessons) {
            int unused = lessonSeeds;
            const std::string exact = cell(l, l.Phrase, false, minExact);
            const std::string bare = cell(l, WithoutFinalMarks(l.Phrase), false, minBare);
            std::string reworded;
            // Joins one pair per reworded question, for example "18 (12), 15 (9)". A lesson
            // without reworded questions shows "-".
            for (const std::string& q : l.Reworded) reworded += (reworded.empty() ? "" : ", ") + cell(l, q, false, minReworded);
            const std::string after = cell(l, l.Phrase, true, unused);
            char line[1024];
            std::snprintf(line, sizeof line, "  %s %12s %12s %12s %12s\n", Padded(l.Phrase, 40).c_str(), exact.c_str(), bare.c_str(),
                          reworded.empty() ? "-" : reworded.c_str(), after.c_str());
            out += line;
        }
        // The targets 19, 17 and 15 are only printed beside the minima; nothing checks them.
        out += "  least of " + std::to_string(lessonSeeds) + " (fitting): exact " + std::to_string(minExact) +
               " (target 19), without ? " + std::to_string(minBare) + " (17), reworded " +
               std::to_string(minReworded) + " (15)\n";
    }
    // The misses come last, and only when asked for and when some exist.
    if (misses && !missText.empty()) out += "\nFitting replies that did not fit:\n" + missText;
    return out;
}
