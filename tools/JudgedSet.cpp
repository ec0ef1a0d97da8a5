/*
 * Parses the judged set's text. Lines are trimmed and blank lines end a run. "#" lines are
 * skipped, except "## kind: NAME", which sets the kind for the runs that follow. A run whose first
 * line starts with "!" is a lesson; any other run is an exchange. TakeRun checks each run and adds
 * "file:line: message" errors to the set instead of throwing, and a faulty run is mostly dropped.
 * ReadJudgedSet parses every .txt of a folder in name order, and MatchForm with ContainsFragment
 * give the word-start matching that Judge uses for "+", "-" and echoes.
 */
#include "JudgedSet.h"

#include <algorithm>
#include <filesystem>

#include "engine/reply/UFittingRules.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/StringList.h"

namespace {
// Every byte up to 0x20 is trimmed from both ends, including tabs, CR and other control
// characters. An all-blank line gives an empty string.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

// A shorter s simply compares unequal; it does not throw.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// "a | b | c" as its trimmed, non-empty parts.
std::vector<std::string> Fragments(const std::string& list) {
    // The loop runs while from <= size, so the part after the last bar is looked at too. "a | | b
    // |" gives {"a", "b"}, and an empty list gives none.
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t bar = std::min(list.find('|', from), list.size());
        const std::string part = Trim(list.substr(from, bar - from));
        if (!part.empty()) out.push_back(part);
        from = bar + 1;
    }
    return out;
}

// Splits on spaces only, so a tab stays inside a word.
std::vector<std::string> Words(const std::string& list) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == ' ') ++i;
        std::size_t j = i;
        while (j < list.size() && list[j] != ' ') ++j;
        if (j > i) out.push_back(list.substr(i, j - i));
        i = j;
    }
    return out;
}

// Only small Latin letters, digits and "-" pass. An empty name is not a kind.
bool IsKindName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// One run of non-blank, non-comment lines.
struct TRun {
    // FirstLine is the 1-based number of the run's first line; it makes the "file:line" of Where
    // and of run-level errors.
    int FirstLine = 0;
    std::vector<std::pair<int, std::string>> Lines;
};

// Whether a run is a lesson or an exchange is decided by its first line alone.
void TakeRun(const std::string& file, const std::string& kind, const TRun& run, TJudgedSet& set) {
    const auto error = [&](int line, const std::string& what) {
        set.Errors.push_back(file + ":" + std::to_string(line) + ": " + what);
    };
    const std::string where = file + ":" + std::to_string(run.FirstLine);
    if (StartsWith(run.Lines.front().second, "!")) {
        TJudgedLesson lesson;
        lesson.Where = where;
        for (const auto& [n, line] : run.Lines) {
            // "!" is accepted only on the first line. A second "!" line falls to the last branch
            // and drops the lesson.
            if (StartsWith(line, "!") && n == run.FirstLine) {
                const std::string body = line.substr(1);
                const auto arrow = body.find("=>");
                if (arrow == std::string::npos) {
                    error(n, "a lesson is \"! phrase => answer\" or \"! line before | phrase => answer\"");
                    return;
                }
                // The line is split at the first "=>", then the asked part at its first "|". "!
                // привет | как дела? => хорошо" gives Before "привет", Phrase "как дела?" and
                // Answer "хорошо".
                std::string asked = body.substr(0, arrow);
                lesson.Answer = Trim(body.substr(arrow + 2));
                const auto bar = asked.find('|');
                if (bar != std::string::npos) {
                    lesson.Before = Trim(asked.substr(0, bar));
                    asked = asked.substr(bar + 1);
                }
                lesson.Phrase = Trim(asked);
                if (lesson.Phrase.empty() || lesson.Answer.empty()) {
                    error(n, "a lesson needs a phrase and an answer");
                    return;
                }
            } else if (StartsWith(line, ">")) {
                const std::string q = Trim(line.substr(1));
                // An empty reworded question is reported, but the lesson is still kept.
                if (q.empty()) error(n, "an empty reworded question");
                else lesson.Reworded.push_back(q);
            } else {
                error(n, "a lesson holds one \"!\" line and \"> \" questions only");
                return;
            }
        }
        set.Lessons.push_back(std::move(lesson));
        return;
    }

    TJudgedExchange x;
    x.Kind = kind;
    x.Where = where;
    bool ok = true;
    for (const auto& [n, line] : run.Lines) {
        if (StartsWith(line, "Ч:") || StartsWith(line, "С:")) {
            // "Ч:" and "С:" are both 3 bytes in UTF-8, so one substr length serves both.
            const std::string text = Trim(line.substr(std::string("Ч:").size()));
            if (text.empty()) {
                error(n, "an empty dialog line");
                ok = false;
            }
            // The line is added even when empty; ok being false drops the exchange anyway.
            x.Dialog.push_back({StartsWith(line, "Ч:"), text});
        } else if (StartsWith(line, "+") || StartsWith(line, "-")) {
            const std::vector<std::string> parts = Fragments(line.substr(1));
            if (parts.empty()) {
                error(n, "a \"" + line.substr(0, 1) + "\" line without fragments");
                ok = false;
            }
            // Fragments from several "+" or "-" lines add up.
            auto& into = line[0] == '+' ? x.Fits : x.Wrong;
            into.insert(into.end(), parts.begin(), parts.end());
        } else if (StartsWith(line, "@")) {
            const std::vector<std::string> files = Words(line.substr(1));
            if (files.empty()) {
                error(n, "an \"@\" line without files");
                ok = false;
            }
            x.Files.insert(x.Files.end(), files.begin(), files.end());
        } else if (StartsWith(line, "~")) {
            if (Trim(line.substr(1)) != "floor") {
                error(n, "the only \"~\" line is \"~ floor\"");
                ok = false;
            }
            x.Floor = true;
        } else if (StartsWith(line, ">")) {
            error(n, "a \"> \" question outside a lesson");
            ok = false;
        } else {
            error(n, "a line of an exchange begins with Ч:, С:, +, -, @ or ~");
            ok = false;
        }
    }
    // These checks come after the line loop, so every line error is reported as well.
    if (kind.empty()) {
        error(run.FirstLine, "an exchange before any \"## kind: NAME\" line");
        ok = false;
    }
    // This guarantees that Dialog.back() exists and is the person's line, which Judge reads for
    // echoes and misses.
    if (x.Dialog.empty() || !x.Dialog.back().Human) {
        error(run.FirstLine, "the last dialog line of an exchange must be the person's (Ч:)");
        ok = false;
    }
    if (x.Fits.empty() && x.Files.empty() && !x.Floor) {
        error(run.FirstLine, "an exchange needs a \"+\", \"@\" or \"~ floor\" line");
        ok = false;
    }
    if (ok) set.Exchanges.push_back(std::move(x));
}
}  // namespace

void ParseJudgedText(const std::string& fileName, const std::string& text, TJudgedSet& set) {
    TStringList lines;
    // A UTF-8 byte-order mark is dropped before splitting.
    lines.SetText(StartsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string kind;
    TRun run;
    // Runs are handed over with the kind in force at that moment, then reset.
    const auto flush = [&] {
        if (!run.Lines.empty()) TakeRun(fileName, kind, run, set);
        run = TRun{};
    };
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = Trim(lines[i]);
        const int n = i + 1;
        if (line.empty()) {
            flush();
            continue;
        }
        // Comment lines do not end a run. A "## kind:" line flushes first, so the run before it
        // keeps the old kind.
        if (line[0] == '#') {
            if (StartsWith(line, "## kind:")) {
                flush();
                kind = Trim(line.substr(8));
                // An invalid name is reported but still set, and the exchanges under it are
                // accepted with it.
                if (!IsKindName(kind)) {
                    set.Errors.push_back(fileName + ":" + std::to_string(n) +
                                         ": a kind is one word of small Latin letters, digits and -");
                }
            }
            continue;
        }
        if (run.Lines.empty()) run.FirstLine = n;
        run.Lines.emplace_back(n, line);
    }
    flush();
}

TJudgedSet ReadJudgedSet(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
    // Sorting makes the order of the set and of its errors the same on every run.
    std::sort(files.begin(), files.end());
    TJudgedSet set;
    for (const std::string& f : files)
        ParseJudgedText(std::filesystem::path(f).filename().string(), ReadWholeFile(f), set);
    return set;
}

// After FoldLetters, the bytes kept are small Latin letters, digits, and 0xA0–0xAF and 0xE0–0xEF,
// the small Cyrillic letters in CP866. Every other run of bytes becomes one space, so "Привет,
// мир!" becomes "привет мир".
std::string MatchForm(const std::string& utf8) {
    const std::string folded = FoldLetters(Utf8ToCp866(utf8));
    std::string out;
    // Starting as if a space was just written stops a leading space.
    bool space = true;  // no space at the start
    for (const char c : folded) {
        const auto b = static_cast<unsigned char>(c);
        const bool keep = (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || (b >= 0xA0 && b <= 0xAF) ||
                          (b >= 0xE0 && b <= 0xEF);
        if (keep) {
            out += c;
            space = false;
        } else if (!space) {
            out += ' ';
            space = true;
        }
    }
    // Only one trailing space can remain, and it is dropped here.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A space goes before both, so a match has to begin at a word start. "кот" is found in "мой кот"
// and "котик" but not in "скот", and an empty fragment matches nothing.
bool ContainsFragment(const std::string& text, const std::string& fragment) {
    if (fragment.empty()) return false;
    return (" " + text).find(" " + fragment) != std::string::npos;
}

// Strips ?, ! and . and spaces from the end, in any mix: "Как дела ?!" gives "Как дела". A phrase
// made only of such marks becomes empty.
std::string WithoutFinalMarks(const std::string& phrase) {
    std::size_t e = phrase.size();
    while (e > 0 && (phrase[e - 1] == '?' || phrase[e - 1] == '!' || phrase[e - 1] == '.' || phrase[e - 1] == ' '))
        --e;
    return phrase.substr(0, e);
}
