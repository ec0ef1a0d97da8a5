// MakeReply against the plain engine on whole generated memories: the same
// candidate list in the same order (texts, ratings bit for bit, context
// flags) and the same reply for the same seed.
#include <gtest/gtest.h>

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "support/SameCandidates.h"
#include "support/CpuTierTest.h"
#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Random.h"

using testgen::Bits;

namespace {
void ExpectSameReplies(TBrain& brain, const std::string& what) {
    for (std::uint32_t seed : {1u, 2u, 3u, 77u, 1234567u}) {
        std::string fast, plain;
        RandSeed(seed);
        MakeReply(brain, false, fast);
        RandSeed(seed);
        reference::MakeReply(brain, false, plain);
        ASSERT_EQ(fast, plain) << what << " seed " << seed;
    }
}

// Dialogs of every shape: empty, short, longer than the blocks, blank
// lines, lines taken from the memory itself (high and equal ratings).
std::vector<std::vector<std::string>> Dialogs(testgen::TDialogGenerator& gen, const std::string& memory) {
    TStringList lines;
    lines.SetText(memory);
    const auto fromMemory = [&]() { return lines[static_cast<int>(gen.Rng().Below(static_cast<std::uint32_t>(lines.Count())))]; };
    std::vector<std::vector<std::string>> dialogs = {{}, {gen.Phrase()}, {"   "}, {"", gen.Phrase()}};
    for (int n = 1; n <= 6; ++n) dialogs.push_back(gen.Dialog(n));
    for (int k = 0; k < 4; ++k) dialogs.push_back({fromMemory(), fromMemory(), gen.Phrase(), fromMemory()});
    dialogs.push_back({fromMemory(), "\t", fromMemory()});
    return dialogs;
}

void Fill(TBrain& brain, const std::vector<std::string>& lines) {
    brain.Clear();
    for (const auto& l : lines) brain.Insert(brain.Count(), l);
}

// Once per processor tier: the kernels of every tier give the same replies.
class ReplyDiff : public TCpuTierTest {
protected:
    void TearDown() override {
        SetEngineOptions({});
        TCpuTierTest::TearDown();
    }
    TTempDir Dir;
};
}  // namespace

TEST_P(ReplyDiff, GeneratedMemoriesGiveTheSameListAndReply) {
    testgen::TDialogGenerator gen(11);
    const std::string system = gen.Memory(60000), user = gen.Memory(250000);
    Dir.Write("Chat.mem", system);
    Dir.Write("User.mem", user);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    int n = 0;
    for (const auto& d : Dialogs(gen, user)) {
        Fill(brain, d);
        const std::string what = "dialog " + std::to_string(n++);
        ExpectSameCandidates(brain, what);
        ExpectSameReplies(brain, what);
    }
}

// A memory of tens of thousands of blocks: the lines each dialog line still
// has to be measured against are found on all cores, and the dialog moves on
// as in a conversation (what earlier replies measured is reused).
TEST_P(ReplyDiff, LargeMemoryGivesTheSameListAsTheDialogMovesOn) {
    testgen::TDialogGenerator gen(14);
    const std::string user = gen.Memory(1'500'000);
    Dir.Write("User.mem", user);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    const auto dialogs = Dialogs(gen, user);
    for (std::size_t k = dialogs.size() - 6; k < dialogs.size(); ++k) {
        brain.Insert(0, dialogs[k].empty() ? gen.Phrase() : dialogs[k][0]);
        while (brain.Count() > 4) brain.Delete(brain.Count() - 1);
        ExpectSameCandidates(brain, "turn " + std::to_string(k));
    }
}

// Said lines halve the ratings of answers equal to them (once per time said).
TEST_P(ReplyDiff, RepetitionPenaltyGivesTheSameList) {
    testgen::TDialogGenerator gen(12);
    const std::string user = gen.Memory(150000);
    Dir.Write("User.mem", user);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    const auto dialogs = Dialogs(gen, user);
    for (std::size_t k = 4; k < dialogs.size(); ++k) {
        for (const auto& l : dialogs[k]) brain.Add(l);  // into the history and the said lines
        brain.Add(brain[0]);                            // said twice
        ExpectSameCandidates(brain, "dialog " + std::to_string(k));
        ExpectSameReplies(brain, "dialog " + std::to_string(k));
    }
}

// Many equal ratings: duplicated blocks, and the opening of a dialog, where
// every single-line block rates 1.0 and none has context (no cap of 30).
TEST_P(ReplyDiff, EqualRatingsKeepTheirInsertionPlaces) {
    testgen::TDialogGenerator gen(13);
    std::string memory;
    for (int i = 0; i < 400; ++i) {
        memory += "\r\n" + gen.Phrase() + "\r\n";
        if (i % 3 == 0) memory += "\r\n" + gen.Phrase() + "\r\n" + gen.Phrase() + "\r\n";
    }
    const std::string block = "\r\nHi there!\r\nHello.\r\n";
    for (int i = 0; i < 200; ++i) memory += block;
    Dir.Write("Chat.mem", memory);
    Dir.Write("User.mem", memory + memory);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    Fill(brain, {});
    ExpectSameCandidates(brain, "empty dialog");
    ExpectSameReplies(brain, "empty dialog");
    Fill(brain, {"Hi there!"});
    ExpectSameCandidates(brain, "one line");
    ExpectSameReplies(brain, "one line");
    Fill(brain, {"Hi there!", "Hello."});
    ExpectSameCandidates(brain, "two lines");
    ExpectSameReplies(brain, "two lines");
}

// Every break rule, separators of blanks and control bytes, a NUL, lines
// longer than the bit-parallel kernels, blocks longer than the dialog.
TEST_P(ReplyDiff, OddMemoryFilesGiveTheSameList) {
    testgen::TDialogGenerator gen(14);
    testgen::TRng& rng = gen.Rng();
    const std::string breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\r\n\r\n", " \t\r\n", "\x01\n"};
    for (int file = 0; file < 12; ++file) {
        std::string memory;
        const int lines = 50 + static_cast<int>(rng.Below(400));
        for (int i = 0; i < lines; ++i) {
            const std::uint32_t kind = rng.Below(10);
            if (kind == 0) memory += testgen::DialogText(gen, 200 + rng.Below(500));
            else if (kind == 1) memory += testgen::RandomBytes(rng, rng.Below(40));
            else memory += gen.Phrase();
            memory += breaks[rng.Below(8)];
        }
        if (file % 3 == 1) memory.insert(memory.size() * 2 / 3, 1, '\0');
        if (file % 4 == 2) memory += gen.Phrase();  // no break at the end
        Dir.Write("User.mem", memory);
        TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
        TStringList split;
        split.SetText(memory);
        // Up to 19 dialog lines: more than one pass of eight at a time.
        for (int lines : {1, 3, 5, 19}) {
            const int d = lines;
            std::vector<std::string> dialog;
            for (int i = 0; i < lines; ++i) dialog.push_back(split[static_cast<int>(rng.Below(static_cast<std::uint32_t>(split.Count())))]);
            Fill(brain, dialog);
            ExpectSameCandidates(brain, "file " + std::to_string(file) + " dialog " + std::to_string(d));
            ExpectSameReplies(brain, "file " + std::to_string(file) + " dialog " + std::to_string(d));
        }
    }
}

TEST_P(ReplyDiff, SlowMeasureGivesTheSameListAndReply) {
    // Engine-wide, for the plain engine's measure and the brain's options.
    SetEngineOptions({TMeasureKind::Slow, false});
    testgen::TDialogGenerator gen(15);
    const std::string user = gen.Memory(25000);
    Dir.Write("User.mem", user);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    const auto dialogs = Dialogs(gen, user);
    for (std::size_t k = 0; k < dialogs.size(); k += 2) {
        Fill(brain, dialogs[k]);
        ExpectSameCandidates(brain, "dialog " + std::to_string(k));
        ExpectSameReplies(brain, "dialog " + std::to_string(k));
    }
}

// Teaching appends the same bytes, and the appended block is scanned in the
// same call, turn after turn.
TEST_P(ReplyDiff, TeachingTurnsGiveTheSameRepliesAndFiles) {
    testgen::TDialogGenerator gen(16);
    const std::string user = gen.Memory(80000);
    TTempDir other;
    Dir.Write("User.mem", user);
    other.Write("User.mem", user);
    TBrain fast(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    TBrain plain(other.Path("Chat.mem"), other.Path("User.mem"));
    RandSeed(5);
    for (int turn = 0; turn < 12; ++turn) {
        const std::string phrase = gen.Phrase();
        fast.Insert(0, phrase);
        plain.Insert(0, phrase);
        while (fast.Count() > 4) fast.Delete(fast.Count() - 1);
        while (plain.Count() > 4) plain.Delete(plain.Count() - 1);
        const std::uint32_t seed = 100 + static_cast<std::uint32_t>(turn);
        std::string a, b;
        RandSeed(seed);
        MakeReply(fast, true, a);
        RandSeed(seed);
        reference::MakeReply(plain, true, b);
        ASSERT_EQ(a, b) << "turn " << turn;
        fast.Insert(0, a);
        plain.Insert(0, b);
    }
    EXPECT_EQ(Dir.Read("User.mem"), other.Read("User.mem"));
}

// Blocks of up to 30 lines met by dialogs of up to 20: context lines face
// dialog lines far from the newest, more than eight distinct ones at once.
TEST_P(ReplyDiff, LongBlocksAndLongDialogsGiveTheSameList) {
    testgen::TDialogGenerator gen(17);
    testgen::TRng& rng = gen.Rng();
    std::vector<std::string> pool;
    for (int i = 0; i < 60; ++i) pool.push_back(gen.Phrase());
    std::string memory;
    for (int b = 0; b < 150; ++b) {
        const int lines = 1 + static_cast<int>(rng.Below(30));
        for (int i = 0; i < lines; ++i) memory += pool[rng.Below(static_cast<std::uint32_t>(pool.size()))] + "\r\n";
        memory += "\r\n";
    }
    Dir.Write("User.mem", memory);
    TBrain brain(Dir.Path("Chat.mem"), Dir.Path("User.mem"));
    for (int lines : {9, 12, 20}) {
        std::vector<std::string> dialog;
        for (int i = 0; i < lines; ++i) dialog.push_back(pool[rng.Below(static_cast<std::uint32_t>(pool.size()))]);
        Fill(brain, dialog);
        ExpectSameCandidates(brain, std::to_string(lines) + " dialog lines");
        ExpectSameReplies(brain, std::to_string(lines) + " dialog lines");
    }
}

VELMORA_ON_EVERY_CPU_TIER(ReplyDiff);
