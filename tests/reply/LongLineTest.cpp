// Long lines in the dialog (a long memory line becomes the reply, and the
// reply goes into the dialog): the same candidates as the plain engine,
// measured pair by pair when few memory lines face the long line and
// through its automata when many do, without memory out of all proportion.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "support/SameCandidates.h"
#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Random.h"

using testgen::Bits;

namespace {
#ifndef _WIN32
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
#endif
}  // namespace

// Regression: a reply of a few megabytes, once in the dialog, had suffix
// automata of gigabytes built for it (and a minute spent on them) although
// only a handful of memory lines faced it.
TEST(LongLine, LongReplyInTheDialogFacingFewLinesNeedsLittleMemory) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no address-space limit (setrlimit) to hold the memory to");
#else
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
#endif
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

// Regression: a memory line of megabytes that came back as the reply, once
// in the dialog, faced the context lines of every block and had a doubled
// suffix automaton of itself built for them: gigabytes, std::bad_alloc
// under a 1.5 GB limit. Now the lines shorter than it are measured all at
// once through their own automaton; the list stays the plain engine's.
// (Here 70 KB, read in stretches on several threads as a longer one is, so
// that the plain engine finishes soon; the benchmark has the
// 10 MB figure.)
TEST(LongLine, DialogLineOfMegabytesFacingManyBlocksGivesTheSameList) {
    TTempDir dir;
    testgen::TDialogGenerator gen(33);
    testgen::TRng& rng = gen.Rng();
    // Stretches of dialog text and of two letters, so that many
    // blocks rate above zero and the list has ratings to compare.
    std::string huge;
    while (huge.size() < 70'000)
        huge += testgen::DialogText(gen, 1000) + " " + testgen::FromAlphabet(rng, 5000, "ab") + " ";
    // Context lines: ordinary phrases, lines of those two letters and pieces
    // of the long line (whole or changed) on both sides of the bit-parallel
    // limit, some repeated.
    std::string memory;
    std::vector<std::string> pieces;
    for (int b = 0; b < 60; ++b) {
        std::string context = gen.Phrase();
        if (b % 6 == 0) {
            const std::size_t n = 150 + rng.Below(300);
            const std::size_t at = rng.Below(static_cast<std::uint32_t>(huge.size() - n));
            context = huge.substr(at, n);
            if (rng.Chance(50)) context = testgen::Relative(rng, context);
            pieces.push_back(context);
        } else if (b % 6 == 1 && !pieces.empty()) {
            context = pieces[rng.Below(static_cast<std::uint32_t>(pieces.size()))];
        } else if (b % 6 != 5) {
            context = testgen::FromAlphabet(rng, 10 + rng.Below(100), "ab");
        }
        // The context line nearest the answer, or one line further up.
        const std::string between = b % 2 ? testgen::FromAlphabet(rng, 20 + rng.Below(40), "ab") + "\r\n" : "";
        memory += "\r\n" + context + "\r\n" + between + gen.Phrase() + "\r\n";
    }
    dir.Write("Chat.mem", memory);
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    // The long line nearest, and one turn further on.
    for (const std::vector<std::string>& dialog :
         {std::vector<std::string>{huge}, {testgen::FromAlphabet(rng, 50, "ab"), huge}}) {
        brain.Clear();
        for (const auto& line : dialog) brain.Insert(brain.Count(), line);
        ASSERT_GE(ReplyCandidates(brain).size(), 10u) << "too few candidates to compare";
        ExpectSameCandidates(brain, std::to_string(dialog.size()) + " dialog lines");
    }
}

// Memory lines of a hundred kilobytes and more facing a long phrase rotate
// over it: read on all cores through the phrase's automaton, with the same
// list as the plain engine.
TEST(LongLine, LongMemoryLinesFacingALongPhraseGiveTheSameList) {
    TTempDir dir;
    testgen::TDialogGenerator gen(34);
    testgen::TRng& rng = gen.Rng();
    const auto mixed = [&](std::size_t length) {
        std::string text;
        while (text.size() < length)
            text += testgen::DialogText(gen, 300) + " " + testgen::FromAlphabet(rng, 700, "ab") + " ";
        return text;
    };
    const std::string phrase = mixed(1000);
    std::string memory;
    for (std::size_t length : {std::size_t{70'000}, std::size_t{100'000}, std::size_t{150'000}})
        memory += "\r\n" + mixed(length) + "\r\n" + gen.Phrase() + "\r\n";
    memory += "\r\n" + phrase + phrase + "\r\n" + gen.Phrase() + "\r\n";
    dir.Write("Chat.mem", memory);
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Add(phrase);
    ASSERT_GE(ReplyCandidates(brain).size(), 3u) << "too few candidates to compare";
    ExpectSameCandidates(brain, "long memory lines");
}
