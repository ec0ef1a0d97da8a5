// Memory files and a dialog -> the reply's candidate list, against the
// plain reference engine: the same texts, bit-identical ratings, the same
// context flags in the same order.
//
// Input: system memory 0xFF user memory 0xFF dialog lines (split at '\n',
// the newest first, as the history holds them).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "FuzzInput.h"
#include "ReferenceEngine.h"
#include "engine/UBrain.h"

namespace {
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = SplitInput(data, size, 3);
    const std::string dir = FuzzFolder();
    Write(dir + "/Chat.mem", parts[0]);
    Write(dir + "/User.mem", parts[1]);
    TBrain brain(dir + "/Chat.mem", dir + "/User.mem");
    std::size_t from = 0;
    while (from <= parts[2].size() && brain.Count() < 6) {
        const std::size_t end = std::min(parts[2].find('\n', from), parts[2].size());
        if (end > from) brain.Add(parts[2].substr(from, end - from));
        from = end + 1;
    }
    const std::vector<TAnswer> plain = reference::Candidates(brain);
    const std::vector<TAnswer> fast = ReplyCandidates(brain);
    if (fast.size() != plain.size()) std::abort();
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (fast[i].Text != plain[i].Text || !SameBits(fast[i].Rating, plain[i].Rating) ||
            fast[i].HasContext != plain[i].HasContext)
            std::abort();
    // The reply itself, drawn the same way from the same list.
    return 0;
}
