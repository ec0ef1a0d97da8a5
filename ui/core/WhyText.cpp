/*
 * Builds the "why this reply" text from a TReplyReport. WhyText picks one of three shapes: no
 * reply yet, no candidate at all, or a chosen answer with its source and block. It then lists the
 * other candidates, each with its rating, place and rule notes. Window text is written here as
 * UTF-8 literals and converted to Windows-1251 through W. Answers and block lines come from memory
 * in CP866 and pass through DosToWin.
 */
#include "ui/core/WhyText.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/memory/UMemoryBlocks.h"
#include "engine/reply/UFittingRules.h"
#include "engine/reply/UReplyReport.h"
#include "platform/CodePages.h"
#include "platform/Files.h"

namespace {

// Texts of this window, written in UTF-8 here for the reader of the code.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

std::string BaseName(const std::string& path) { return ExtractFileName(path); }

// Always two decimals, so 0.3 reads "0.30".
std::string Rating(double r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", r);
    return text;
}

// The line numbers of every block of the report's two files.
class TLineNumbers {
public:
    // Index 0 is the system file and index 1 the user file, the same numbering that
    // TReplySource::File uses in Where.
    explicit TLineNumbers(const TReplyReport& r) : Files{r.SystemFile, r.UserFile} {}
    int Of(int file, std::size_t block) {
        auto it = Blocks.find(file);
        // Each file is split only on its first request and then cached, even as an empty list
        // after a read error, so many candidates still read each file once.
        if (it == Blocks.end()) {
            std::vector<TMemoryBlock> blocks;
            try {
                if (FileExists(Files[file])) blocks = SplitMemoryBlocks(ReadWholeFile(Files[file]));
            } catch (const std::exception&) {
                // Line numbers are a help, not the answer: leave them out.
            }
            it = Blocks.emplace(file, std::move(blocks)).first;
        }
        // A block index past the end gives 0, for example when the file shrank or could not be
        // read; Where takes 0 as "no line".
        return block < it->second.size() ? it->second[block].FirstLine : 0;
    }

private:
    std::string Files[2];
    std::map<int, std::vector<TMemoryBlock>> Blocks;
};

std::string Where(const TReplyReport& r, const TReplySource& s, TLineNumbers& lines) {
    // Blocks count from 1 for the reader, so block index 0 is shown as block 1.
    std::string text = BaseName(s.File == 0 ? r.SystemFile : r.UserFile) + W(", блок ") + std::to_string(s.Block + 1);
    if (const int line = lines.Of(s.File, s.Block); line > 0) text += W(", строка ") + std::to_string(line);
    return text;
}

// A candidate's answer as the person would have seen it: answers are kept
// normalized, with Latin look-alikes where the memory has Cyrillic letters.
std::string Shown(const std::string& cp866Answer) { return DosToWin(RestoreLookAlikes(cp866Answer)); }

// Which rules chose, in a line.
std::string RulesLine(const TReplyReport& r) {
    if (r.Rules == TReplyRules::Classic) return W("Правила: обычные (ответ подбирается как раньше).\n");
    return W("Правила: подбирать ответ точнее (регистр букв и ё не важны, \"не\" должно совпадать, выученное "
             "тобой важнее, сказанное раньше тоже должно подходить, в выборе только близкие к лучшему, ниже порога ") +
           Rating(FittingParameters().FloorRating) + W(" - \"не понял\").\n");
}

// What the rules did to one candidate, as a parenthesis ("" for nothing).
std::string RulesDid(const TReplyReport& r, const TReplySource& s) {
    std::vector<std::string> notes;
    if (r.Rules == TReplyRules::Fitting) {
        // AsTyped is the classic rating. Dividing out the weight and the halving per time said
        // should give it back, so a gap over 0.005 means the fitting rules changed the score. For
        // example, Rating 0.4, Weight 2 and TimesSaid 1 give 0.4/2/0.5 = 0.4; an AsTyped of 0.35
        // differs, so the note shows 0.35.
        if (std::fabs(s.AsTyped - s.Rating / s.Weight / std::pow(0.5, s.TimesSaid)) > 0.005)
            notes.push_back(W("по обычным правилам ") + Rating(s.AsTyped));
        if (s.NegationDisagrees) notes.push_back(W("\"не\" не совпало: мера x") + Rating(FittingParameters().NegationKeeps));
        if (s.OlderLineWeak) notes.push_back(W("сказанное раньше не подходит к блоку: оценка ниже"));
        if (s.Weight != 1) notes.push_back(W("выучено тобой: x") + Rating(s.Weight));
    }
    // This note holds under both rule sets, unlike the fitting notes above.
    if (s.TimesSaid > 0) notes.push_back(W("уже сказано ") + std::to_string(s.TimesSaid) + W(" раз: оценка вдвое ниже за каждый"));
    switch (s.LeftOut) {
    case TLeftOut::Echo: notes.push_back(W("не в выборе: повторяет твою фразу")); break;
    case TLeftOut::BelowDraw: notes.push_back(W("не в выборе: далеко от лучшего")); break;
    case TLeftOut::Floor: notes.push_back(W("не в выборе: все ниже порога")); break;
    case TLeftOut::Taught: notes.push_back(W("не в выборе: выученное тобой подходит не хуже")); break;
    case TLeftOut::None: break;
    }
    // With no notes, nothing follows the rating on its line.
    if (notes.empty()) return {};
    std::string t = " [";
    // Notes are joined inside brackets, for example " [a; b]".
    for (std::size_t k = 0; k < notes.size(); ++k) t += (k ? "; " : "") + notes[k];
    return t + "]";
}

}  // namespace

std::string WhyText(const TReplyReport& r) {
    if (!r.Made) return W("Я еще ничего не ответил.\n");
    // A floor reply still has a chosen phrase, the "did not understand" line. Only a report with
    // no choice and no floor ends in "?".
    if (!r.HasChoice && !r.Floor)
        return RulesLine(r) + W("Ни один блок памяти не подошел к разговору, поэтому я ответил \"?\".\n");
    TLineNumbers lines(r);
    std::string t = W("Ответ: ") + Shown(r.Chosen.Text) + "\n" + RulesLine(r);
    // In the floor case, Chosen is the "did not understand" phrase, so only its source is named.
    // BestRating is shown only when there were candidates.
    if (r.Floor) {
        t += W("Лучший кандидат ниже порога") +
             (r.Others.empty() ? W(" (кандидатов нет)") : W(", оценка ") + Rating(r.BestRating)) +
             W(", поэтому я сказал, что не понял. Эта фраза взята из ") + Where(r, r.Chosen, lines) + ".\n";
    } else {
        t += W("Из памяти: ") + Where(r, r.Chosen, lines) + W("; оценка ") + Rating(r.Chosen.Rating) +
             RulesDid(r, r.Chosen) + "\n";
        t += W("Блок:\n");
        // The last line of the block is the answer and gets the arrow; the lines before it are the
        // context it matched.
        for (std::size_t k = 0; k < r.Chosen.Lines.size(); ++k)
            t += (k + 1 == r.Chosen.Lines.size() ? W("  -> ") : "     ") + DosToWin(r.Chosen.Lines[k]) + "\n";
        t += W("Подходящих блоков: ") + std::to_string(r.Kept) + W(", лучшая оценка ") + Rating(r.BestRating) +
             W(". Ответ выбран случайно, с весом по оценке.\n");
    }
    // Others is printed in both the floor and the chosen case.
    if (!r.Others.empty()) {
        t += W("Другие кандидаты:\n");
        for (const TReplySource& o : r.Others)
            t += "  " + Rating(o.Rating) + "  " + Shown(o.Text) + "  (" + Where(r, o, lines) + ")" + RulesDid(r, o) +
                 "\n";
    }
    return t;
}
