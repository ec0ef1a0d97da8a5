/*
 * Holds the command-line parameters in one function-local vector that SetParams fills and
 * ParamCount and ParamStr read.
 */
#include "platform/Params.h"

#include <stdexcept>

namespace {
std::vector<std::string>& Store() {
    static std::vector<std::string> params;
    return params;
}
}  // namespace

void SetParams(std::vector<std::string> params) { Store() = std::move(params); }

int ParamCount() { return static_cast<int>(Store().size()); }

const std::string& ParamStr(int index) {
    // Index 1 maps to element 0.
    if (index < 1 || index > ParamCount()) throw std::out_of_range("no such parameter");
    return Store()[static_cast<std::size_t>(index - 1)];
}
