/*
 * Wraps the dispatched normalization so callers get an exactly sized string.
 */
#include "engine/measure/UNormalForm.h"

#include "engine/measure/UNormalize.h"

std::string NormalizePhrase(const std::string& phrase) {
    std::string out;
    // NormalizeInto pads out past the result; resizing trims it to the result's length.
    out.resize(NormalizeInto(phrase.data(), phrase.size(), out).size());
    return out;
}
