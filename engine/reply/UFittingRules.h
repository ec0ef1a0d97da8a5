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
// 3. What the person taught outranks what shipped: a block of the user
//    memory is rated UserMemoryWeight times its rating.
// 4. No echo: an answer whose fitting form equals that of the person's
//    current phrase is not a candidate (this turn's own teaching block has
//    that phrase as its answer, so it is none either).
// 5. The floor: when the best candidate left rates below FloorRating (or
//    none is left), the reply is one of the memory's floor lines, a
//    graceful "I did not understand" (FloorMarker).
// 6. A narrower draw: only candidates rated at least DrawFraction of the
//    best stay in the draw (at most MaxKeptWithContext when the best has
//    context, as today), drawn with probability proportional to rating.
//
// So a block's final rating is a known function of per-line measures: the
// recurrence of UAnswerChoice.h over the pairs' measures, each measure
// scaled by NegationKeeps where negation disagrees, times the file's
// weight, halved per time the answer was said. Every factor is at most 1
// but the file weight, which is a constant: a bound on the measures bounds
// the rating.
//
// The figures are TFittingParameters, chosen on the judged conversations
// (tests/data/judged; the judge command of velmora-memory measures them,
// and can try others); the program uses the defaults.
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
    // A user-memory block's rating is multiplied by this: it wins over a
    // shipped block that matches as well, and over one that matches a
    // little better (1: no preference).
    double UserMemoryWeight = 1.3;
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
    std::size_t Best = static_cast<std::size_t>(-1);
    bool Floor = false;  // the best is below the floor, or there is none
};
// The fitting choice among `count` candidates in choice order (final
// ratings, non-increasing): rating(i), hasContext(i) and echo(i) of the
// i-th. echo is asked only of the candidates down to the end of the draw,
// in order (the caller may work it out lazily).
// floorRating: the parameters' FloorRating, or 0 where there is no floor
// line to say.
template <class TRating, class THasContext, class TEcho>
TFittingDraw FittingDraw(std::size_t count, double floorRating, TRating&& rating, THasContext&& hasContext,
                         TEcho&& echo) {
    TFittingDraw d;
    std::size_t i = 0;
    while (i < count && echo(i)) ++i;
    if (i == count || rating(i) < floorRating) {
        d.Best = i == count ? d.Best : i;
        d.Floor = true;
        return d;
    }
    d.Best = i;
    const double from = rating(i) * FittingParameters().DrawFraction;
    const std::size_t cap = hasContext(i) ? MaxKeptWithContext : count;
    for (; i < count && rating(i) >= from && d.Kept.size() < cap; ++i)
        if (!echo(i)) d.Kept.push_back(i);
    return d;
}
