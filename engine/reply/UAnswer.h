#pragma once
// One candidate reply: the answer line of a memory block, normalized, with
// the block's rating and whether the block had context lines.
#include <string>
#include <utility>

struct TAnswer {
    TAnswer(std::string text, double rating, bool hasContext)
        : Text(std::move(text)), Rating(rating), HasContext(hasContext) {}
    std::string Text;
    double Rating;
    bool HasContext;
};
