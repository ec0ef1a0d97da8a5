// Comma text: fields joined and split again are the same fields; any text
// splits, and its fields survive a join; the integer rule reads back what
// it is given in decimal.
//
// Input: fields separated by 0xFF.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "platform/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = SplitInput(data, size, 64);
    std::vector<std::string> given;
    for (const auto& f : fields) given.push_back(f);
    while (!given.empty() && given.back().empty()) given.pop_back();  // the join cannot end in an empty field
    if (SplitCommaText(JoinCommaText(given)) != given) std::abort();

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> split = SplitCommaText(text);
    while (!split.empty() && split.back().empty()) split.pop_back();
    if (SplitCommaText(JoinCommaText(split)) != split) std::abort();

    std::int32_t v = 0;
    if (TryStrToInt(text, v)) {
        std::int32_t again = 0;
        if (!TryStrToInt(std::to_string(v), again) || again != v) std::abort();
    }
    return 0;
}
