#pragma once
// The fitting rules: the second way of choosing a reply among the rated
// blocks, beside the rules of UAnswerChoice.h (which stay as they are and
// are what the engine does unless it is asked for these). What they change,
// in the order a reply meets them:
//
// 1. Letters: both the dialog lines and the memory lines are compared in
//    their fitting form (FittingForm): capitals as small letters (Cyrillic
//    and Latin), Ё and ё as е. The reply still shows the memory's own line.
// 2. Negation: a compared pair of lines of which exactly one says a
//    negation word (SaysNegation) keeps only NegationKeeps of its measure.
// 3. Older lines count: a context line before the nearest one that faces
//    a dialog line counts OlderLineMeasure(x) in place of its measure x,
//    so that one matching worse than OlderLineZero rates the block below
//    the same block without it (a follow-up written for another question
//    does not outrate the general reply to a short word).
// 4. What the person taught outranks what shipped: a block of the user
//    memory is rated UserMemoryWeight times its rating, and when the best
//    of them rates at least TaughtDraw of the best candidate, the draw is
//    among the user memory's candidates alone.
// 5. No echo: an answer whose fitting form equals that of the person's
//    current phrase is not a candidate (this turn's own teaching block has
//    that phrase as its answer, so it is none either).
// 6. The floor: when the best candidate left rates below FloorRating (or
//    none is left), the reply is one of the memory's floor lines, a
//    graceful "I did not understand" (FloorMarker).
// 7. A narrower draw: only candidates rated at least DrawFraction of the
//    best stay in the draw (at most MaxKeptWithContext when the best has
//    context, as today), drawn with probability proportional to rating.
//
// So a block's final rating is a known function of per-line measures. With
// x_i the measure of dialog line i against context line i (nearest at 0):
//   y_i = x_i * (NegationKeeps if exactly one of the two says negation, else 1)
//         (the kept per-line measure, TMeasured::X);
//   z_i = y_i at i = 0, and for a dialog line facing no context line;
//         OlderLineMeasure(y_i) = (y_i - OlderLineZero) / (1 - OlderLineZero)
//         for 0 < i < the block's context lines; OlderLineMeasure(0) for a
//         context line facing no dialog line (i >= the dialog's lines > 0);
//   rating = FittingBlockRating: from the oldest position r = z + 0.5 * z *
//            r - 0.1 (UAnswerChoice.h), from r = 0;
//   final = rating * FileWeight(file) * 0.5^(times the answer was said).
// Each step is non-decreasing in each y_i (z_0 >= 0, and 1 + 0.5 * r stays
// above 0 for every z in [-1, 1] as long as OlderLineZero <= 0.5) and every
// factor is at most 1 but the file weight, a constant: an upper bound on
// the measures bounds the final rating from above.
//
// The figures are TFittingParameters, chosen on the judged conversations
// (tests/data/judged; the judge command of velmora-memory measures them,
// and can try others); the program uses the defaults.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reply/UAnswerChoice.h"

// Capitals to small letters (CP866 Cyrillic А..Я and Latin A..Z), Ё and ё
// to е; every other byte unchanged. Lengths stay equal. out is overwritten.
void FoldLettersInto(const char* text, std::size_t size, std::string& out);
std::string FoldLetters(std::string_view text);

// A phrase as the fitting rules compare it: its letters folded (unless the
// parameters say otherwise), then normalized (NormalizePhrase).
std::string FittingForm(const std::string& phrase);

// Whether a line in fitting form says one of the negation words as a word
// of its own ("не", "нет", "ни", "нельзя", "никогда", ...: NegationWords).
bool SaysNegation(std::string_view fittingForm);
// The negation words, in fitting form (CP866; the 'р' of a word would be
// the Latin 'p' that normalization makes of it).
const std::vector<std::string>& NegationWords();

struct TFittingParameters {
    // Letters compared without case and ё (false: as typed).
    bool FoldLetters = true;
    // The share of a pair's measure kept when exactly one of its lines
    // says negation (1: negation does not matter).
    double NegationKeeps = 0.25;
    // An older context line that measures this much adds nothing to its
    // block; below it, it lowers the block (0: counts as in the classic
    // rules). At most 0.5 (see above).
    double OlderLineZero = 0.4;
    // A user-memory block's rating is multiplied by this: it wins over a
    // shipped block that matches as well, and over one that matches a
    // little better (1: no preference).
    double UserMemoryWeight = 1.3;
    // When the best user-memory candidate rates at least this share of the
    // best candidate (and not below the floor), only user-memory candidates
    // are drawn (0: no such rule). Not above 1. As wide as the draw: a
    // taught answer that would be in the draw is the one drawn, so a lesson
    // asked in other words is not lost among shipped blocks that share
    // more of its words.
    double TaughtDraw = 0.9;
    // An answer that says back the person's phrase is no candidate.
    bool NoEcho = true;
    // Below this best rating the reply is a floor line (0: never).
    double FloorRating = 0.15;
    // The draw keeps the candidates rated at least this share of the best
    // (0.5: as wide as the classic rules).
    double DrawFraction = 0.9;

    bool operator==(const TFittingParameters&) const = default;
};
// The parameters every fitting reply uses; the defaults unless set. Not
// to be changed while a reply is being made.
const TFittingParameters& FittingParameters();
void SetFittingParameters(const TFittingParameters& parameters);

inline double AgreedMeasure(double x, bool dialogNegates, bool lineNegates) {
    return dialogNegates == lineNegates ? x : x * FittingParameters().NegationKeeps;
}
inline double OlderLineMeasure(double y, double zero) { return (y - zero) / (1 - zero); }

// A block's rating by the fitting rules before its file's weight and the
// repetition penalty: BlockRatingOfKnownContext (UAnswerChoice.h) with each
// older context line that faces a dialog line counted by OlderLineMeasure,
// and each context line that faces none (the conversation is shorter than
// the block) counted as an older line that measures 0. Only where the
// dialog is empty is a missing line counted as the classic rules count it:
// nothing has been said yet. measure(i) is the kept measure of dialog line i
// against context line i, asked for i < min(context, dialog);
// facingNothing(i) that of a dialog line facing no context line.
template <class TMeasure, class TFacingNothing>
double FittingBlockRating(std::size_t context, std::size_t dialog, double zero, TMeasure&& measure,
                          TFacingNothing&& facingNothing) {
    if (context == 0 && dialog == 0) return 1.0;
    double rating = 0;
    if (context > dialog) {
        if (dialog == 0) {
            rating = NextRating(0.0, 0.0);
        } else {
            const double missing = OlderLineMeasure(0.0, zero);
            for (std::size_t k = context; k > dialog; --k) rating = NextRating(rating, missing);
        }
    }
    for (std::size_t i = dialog; i-- > 0;) {
        const double x = i >= context ? facingNothing(i) : i == 0 ? measure(i) : OlderLineMeasure(measure(i), zero);
        rating = NextRating(rating, x);
    }
    return rating;
}
inline double FileWeight(std::uint32_t file) { return file == 1 ? FittingParameters().UserMemoryWeight : 1.0; }

// A floor line is the answer of a two-line block whose first line is this
// marker (three box-drawing double lines, U+2550, in CP866). Typed text
// cannot hold these bytes (Windows-1251 has no box drawing), so under the
// other rules such a block rates below 0 against every typed dialog and is
// never a candidate: shipping floor lines changes nothing there.
inline constexpr std::string_view FloorMarker{"\xCD\xCD\xCD", 3};
// Whether a block (its raw lines, oldest first) is a floor block.
bool IsFloorBlock(std::string_view firstLine, std::size_t lineCount);

// The reply as the fitting rules show it: the memory's line as stored, less
// the blanks and control bytes at its ends.
std::string_view ShownLine(std::string_view rawLine);

// What the fitting rules make of the candidates.
struct TFittingDraw {
    // Indices (into the candidates) in the draw, best first; empty when the
    // floor speaks (or no candidate is left).
    std::vector<std::size_t> Kept;
    // The best candidate not excluded, or npos when there is none.
    std::size_t Top = static_cast<std::size_t>(-1);
    // The best candidate of the draw: Top, or the best taught one when the
    // taught ones are drawn alone.
    std::size_t Best = static_cast<std::size_t>(-1);
    bool Floor = false;   // the best is below the floor, or there is none
    bool Taught = false;  // only the user memory's candidates are drawn
};
// How far below the best candidate the draw may reach: DrawFraction of it,
// or of the best taught one within TaughtDraw of it.
inline double DrawReach() {
    const TFittingParameters& p = FittingParameters();
    return p.DrawFraction * (p.TaughtDraw > 0 ? p.TaughtDraw : 1.0);
}
// The fitting choice among `count` candidates in choice order (final
// ratings, non-increasing): rating(i), hasContext(i), echo(i) and taught(i)
// (from the user memory) of the i-th. echo and taught are asked only of the
// candidates rated at least DrawReach() of the best (the caller may work
// them out lazily; they may be asked twice).
// floorRating: the parameters' FloorRating, or 0 where there is no floor
// line to say.
template <class TRating, class THasContext, class TEcho, class TTaught>
TFittingDraw FittingDraw(std::size_t count, double floorRating, TRating&& rating, THasContext&& hasContext,
                         TEcho&& echo, TTaught&& taught) {
    TFittingDraw d;
    std::size_t i = 0;
    while (i < count && echo(i)) ++i;
    if (i == count || rating(i) < floorRating) {
        d.Top = d.Best = i == count ? d.Best : i;
        d.Floor = true;
        return d;
    }
    d.Top = d.Best = i;
    const TFittingParameters& p = FittingParameters();
    if (p.TaughtDraw > 0) {
        const double near = std::max(rating(i) * p.TaughtDraw, floorRating);
        for (std::size_t j = i; j < count && rating(j) >= near; ++j)
            if (taught(j) && !echo(j)) {
                d.Best = j;
                d.Taught = true;
                break;
            }
    }
    i = d.Best;
    const double from = rating(i) * p.DrawFraction;
    const std::size_t cap = hasContext(i) ? MaxKeptWithContext : count;
    for (; i < count && rating(i) >= from && d.Kept.size() < cap; ++i)
        if (!echo(i) && (!d.Taught || taught(i))) d.Kept.push_back(i);
    return d;
}
