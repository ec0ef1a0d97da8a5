/*
 * Counts how often an answer was already said, halves its rating once per repeat, and bisects a
 * candidate list to find where an equally rated candidate is inserted.
 */
#include "engine/reply/UAnswerChoice.h"

int TimesSaid(const std::string& answer, const std::vector<std::string>& said) {
    int times = 0;
    for (const std::string& s : said) times += s == answer;
    return times;
}

double PenalizedRating(double rating, int timesSaid) {
    for (int k = 0; k < timesSaid; ++k) rating *= 0.5;
    return rating;
}

std::size_t InsertionPlace(std::size_t n, std::size_t above, std::size_t upTo) {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (mid < above) {
            lo = mid + 1;
        } else if (mid >= upTo) {
            hi = mid;
        } else {
            // The first middle inside [above, upTo) is the place; e.g. n=5, above=1, upTo=3 gives
            // mid 2 at once.
            return mid;
        }
    }
    return lo;
}
