#pragma once
// The rules by which a reply is chosen, in one place: how a block is rated
// against the dialog, how a repeated answer is penalized, which candidates
// survive the pruning, and how the reply is drawn among them. The fast
// path (TReplyCache, KeptOrder) and the plain classes (TPattern, TAnswers)
// both apply them through these functions; each keeps only its own way of
// getting the numbers in.
//
// The hot ones are templates, inlined into the loops that call them; the
// floating-point operations and their order are those of the result.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// One step of the rating recurrence: the block's rating so far (from the
// oldest dialog line on) taken over one nearer line pair measuring x.
inline double NextRating(double rating, double x) { return x + 0.5 * x * rating - 0.1; }

// The rating of a block with `context` context lines against a dialog of
// `dialog` lines: the recurrence from the oldest position to the nearest,
// measure(i) giving the similarity of dialog line i and context line i
// (nearest at 0; a line beyond its list counts as the empty phrase). A block
// without context against an empty dialog rates 1.
template <class TMeasure>
double BlockRating(std::size_t context, std::size_t dialog, TMeasure&& measure) {
    if (context == 0 && dialog == 0) return 1.0;
    double rating = 0;
    for (std::size_t i = std::max(context, dialog); i-- > 0;) rating = NextRating(rating, measure(i));
    return rating;
}

// The same for a block whose context lines are all non-empty, so that those
// beyond the dialog measure 0 against its missing lines: however many they
// are, they leave NextRating(0, 0) behind them, and measure(i) is asked for
// the dialog's positions only.
template <class TMeasure>
double BlockRatingOfKnownContext(std::size_t context, std::size_t dialog, TMeasure&& measure) {
    if (context == 0 && dialog == 0) return 1.0;
    double rating = context > dialog ? NextRating(0.0, 0.0) : 0.0;
    for (std::size_t i = dialog; i-- > 0;) rating = NextRating(rating, measure(i));
    return rating;
}

// How many of the lines already said (normalized) equal the answer
// (normalized): the times its rating is halved.
int TimesSaid(const std::string& answer, const std::vector<std::string>& said);

// The rating halved once per time the answer was said.
double PenalizedRating(double rating, int timesSaid);

// Where a candidate enters the list of n candidates in choice order
// (ratings non-increasing) whose positions [0, above) are rated higher than
// it and [above, upTo) as high: the place a bisection of the list stops at,
// halving [0, n) and stopping at the first middle among the equals. So a
// candidate goes among its equals at a place that depends on the list's
// length, not always first or last among them.
std::size_t InsertionPlace(std::size_t n, std::size_t above, std::size_t upTo);

// The pruning keeps at most this many candidates when the best has context.
inline constexpr std::size_t MaxKeptWithContext = 30;

// Candidates rated below this are pruned, the best being rated best.
inline double PruningThreshold(double best) { return best * 0.5; }

// How many candidates the pruning keeps of a list of `count` in choice order
// (best first, ratings non-increasing): at most MaxKeptWithContext when the
// best has context, then none rated below PruningThreshold of the best.
// rating(i) is the rating of the i-th in that order.
template <class TRating>
std::size_t KeptCount(std::size_t count, bool bestHasContext, TRating&& rating) {
    if (count == 0) return 0;
    std::size_t kept = bestHasContext ? std::min(count, MaxKeptWithContext) : count;
    const double threshold = PruningThreshold(rating(0));
    while (kept > 0 && rating(kept - 1) < threshold) --kept;
    return kept;
}

// The weighted draw among `count` > 0 kept candidates in choice order:
// with random in [0, 1), candidate i is drawn with probability
// proportional to rating(i). Its index.
template <class TRating>
std::size_t DrawnIndex(std::size_t count, double random, TRating&& rating) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += rating(i);
    double r = random * sum;
    for (std::size_t i = 0; i < count; ++i) {
        if (rating(i) >= r) return i;
        r -= rating(i);
    }
    return count - 1;
}
