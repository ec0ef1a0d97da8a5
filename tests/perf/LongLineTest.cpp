// Long lines in the dialog (a long memory line becomes the reply, and the
// reply goes into the dialog): the same candidates as the plain engine,
// measured pair by pair when few memory lines face the long line and
// through its automata when many do, without memory out of all proportion.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "SameCandidates.h"
#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Random.h"

using testgen::Bits;

namespace {
// Bytes of address space the process holds now.
std::size_t AddressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the process's address space for the life of the object.
class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_AS, &Saved);
        struct rlimit limit = Saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        Set = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~TAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &Saved); }
    bool Active() const { return Set; }

private:
    struct rlimit Saved {};
    bool Set = false;
};
}  // namespace

// Regression: a reply of a few megabytes, once in the dialog, had suffix
// automata of gigabytes built for it (and a minute spent on them) although
// only a handful of memory lines faced it.
TEST(LongLine, LongReplyInTheDialogFacingFewLinesNeedsLittleMemory) {
    TTempDir dir;
    testgen::TDialogGenerator gen(31);
    const std::string huge = testgen::DialogText(gen, 4'000'000);
    std::string memory = huge + "\r\n";
    for (int i = 0; i < 4; ++i) memory += "\r\n" + gen.Phrase() + "\r\n" + gen.Phrase() + "\r\n";
    dir.Write("Chat.mem", memory);
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));

    // The opening: the long line is the only single-line block.
    std::string reply;
    MakeReply(brain, false, reply);
    ASSERT_EQ(reply, NormalizePhrase(huge));
    brain.Insert(0, reply);

    std::vector<TAnswer> fast;
    {
        const TAddressSpaceLimit limit(AddressSpace() + (std::size_t{768} << 20));
        ASSERT_TRUE(limit.Active());
        ASSERT_NO_THROW(fast = ReplyCandidates(brain));
    }
    ExpectSameCandidates(brain, "long line against few lines");
}

// A long dialog line of every role against memories with few and with many
// lines facing it: context lines shorter than it, as long as it and longer,
// or only shorter ones.
TEST(LongLine, LongDialogLinesGiveTheSameListAgainstFewAndManyLines) {
    TTempDir dir;
    testgen::TDialogGenerator gen(32);
    testgen::TRng& rng = gen.Rng();
    const std::string longLine = testgen::DialogText(gen, 1200);
    const std::string longer = longLine + " " + testgen::DialogText(gen, 300);
    const struct {
        int Blocks;
        bool LongContexts;
    } memories[] = {{3, true}, {40, true}, {3000, true}, {3000, false}};
    for (const auto& m : memories) {
        std::string memory;
        for (int b = 0; b < m.Blocks; ++b) {
            const std::uint32_t kind = m.LongContexts ? rng.Below(m.Blocks < 100 ? 8 : 100) : 99;
            const std::string context = kind == 0   ? longLine
                                        : kind == 1 ? longer
                                        : kind == 2 ? testgen::Relative(rng, longLine)
                                        : kind == 3 ? testgen::DialogText(gen, 257 + rng.Below(600))
                                                    : gen.Phrase();
            memory += "\r\n" + context + "\r\n" + gen.Phrase() + "\r\n";
        }
        dir.Write("User.mem", memory);
        TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
        for (const std::vector<std::string>& dialog :
             {std::vector<std::string>{longLine}, {longer, gen.Phrase()}, {gen.Phrase(), longLine, longer}}) {
            brain.Clear();
            for (const auto& line : dialog) brain.Insert(brain.Count(), line);
            ExpectSameCandidates(brain, std::to_string(m.Blocks) + " blocks" + (m.LongContexts ? "" : " of short lines") +
                                            ", " + std::to_string(dialog.size()) + " dialog lines");
        }
    }
}
