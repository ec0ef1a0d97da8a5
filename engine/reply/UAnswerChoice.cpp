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
