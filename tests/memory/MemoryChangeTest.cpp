// A memory file changed between two replies is seen exactly as it is: the
// kept copy is extended on an append and thrown away on any other change,
// even one that keeps the size (and the modification time).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "support/SameCandidates.h"
#include "support/FileFaults.h"
#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Random.h"

using testgen::Bits;

namespace {
::testing::AssertionResult SameAsPlain(TBrain& brain) {
    const std::vector<TAnswer> plain = reference::Candidates(brain);
    const std::vector<TAnswer> fast = ReplyCandidates(brain);
    if (fast.size() != plain.size())
        return ::testing::AssertionFailure() << fast.size() << " candidates instead of " << plain.size();
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (fast[i].Text != plain[i].Text || Bits(fast[i].Rating) != Bits(plain[i].Rating) ||
            fast[i].HasContext != plain[i].HasContext)
            return ::testing::AssertionFailure() << "candidate " << i << " differs: " << fast[i].Text << " / "
                                                 << plain[i].Text;
    return ::testing::AssertionSuccess();
}

struct TChange {
    const char* Name;
    std::function<std::string(const std::string&)> Apply;
};

std::string Replace(std::string s, std::size_t at, char c) {
    s[at] = c;
    return s;
}
}  // namespace

TEST(MemoryChange, EveryKindOfChangeBetweenRepliesIsSeen) {
    testgen::TDialogGenerator gen(21);
    const std::string memory = gen.Memory(30000);
    TStringList lines;
    lines.SetText(memory);
    const std::string block = "\r\n\r\n" + lines[3] + "\r\n" + lines[2] + "\r\n" + gen.Phrase() + "\r\n";
    const std::size_t middle = memory.size() / 2;
    const std::vector<TChange> changes = {
        {"block appended", [&](const std::string& m) { return m + block; }},
        {"line appended without a break", [&](const std::string& m) { return m + lines[2]; }},
        {"shortened", [&](const std::string& m) { return m.substr(0, middle); }},
        {"cut to nothing", [](const std::string&) { return std::string(); }},
        {"same size, a byte changed in the middle", [&](const std::string& m) { return Replace(m, middle, 'Z'); }},
        {"same size, first byte changed", [&](const std::string& m) { return Replace(m, 0, '!'); }},
        {"same size, last byte changed", [&](const std::string& m) { return Replace(m, m.size() - 1, 'q'); }},
        {"same size, a break moved", [&](const std::string& m) { return Replace(Replace(m, middle, '\n'), middle + 7, 'x'); }},
        {"NUL written over a byte", [&](const std::string& m) { return Replace(m, middle, '\0'); }},
        {"bytes after a NUL", [&](const std::string& m) { return m + std::string(1, '\0') + block; }},
        // A file that grew is taken for an append only when both ends of
        // what was read are still there.
        {"first byte changed, a block appended", [&](const std::string& m) { return Replace(m, 0, '!') + block; }},
        {"last byte changed, a block appended",
         [&](const std::string& m) { return Replace(m, m.size() - 1, 'q') + block; }},
        {"a break near the end moved, a block appended",
         [&](const std::string& m) { return Replace(Replace(m, m.size() - 40, '\n'), m.size() - 33, 'x') + block; }},
        {"rewritten whole", [&](const std::string&) { return testgen::TDialogGenerator(99).Memory(30000); }},
    };
    for (const TChange& change : changes) {
        TTempDir dir;
        dir.Write("User.mem", memory);
        TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
        for (int i = 5; i >= 1; --i) brain.Insert(0, lines[i]);
        ASSERT_TRUE(SameAsPlain(brain)) << change.Name << ", before";
        dir.Write("User.mem", change.Apply(memory));
        EXPECT_TRUE(SameAsPlain(brain)) << change.Name;
        // And back: the old bytes again are a change as well.
        dir.Write("User.mem", memory);
        EXPECT_TRUE(SameAsPlain(brain)) << change.Name << ", undone";
    }
}

// Appends that finish the line or the break the file ended with: a CR at
// the end followed by an LF is one break, an unfinished line grows, an
// unfinished block takes more lines (its lines move to places further from
// the answer, where a longer dialog faces them).
TEST(MemoryChange, AppendsThatFinishTheLastLineOrBreak) {
    const std::vector<std::vector<std::string>> steps = {
        {"Hi!\r\nHello.\r", "\n", "How are you?\r\nFine.\r\n"},
        {"Hi!\r\nHello.\r", "\r", "\n", "Fine.\n"},
        {"Hi!\r\nHel", "lo.", "\r\n", "\r\n", "Hi!\r\n", "Hello again."},
        {"Hi!\nHello.\n\n", "\r\nHi!\n", "Yes?", "\r\r", "\nHi!\r\nHello."},
        {"Hi!\r\nHello.  ", "\t", "\r\n", "Hi!\r\nNo.\r\n"},
        {"", "Hi!", "\r\n", "Hello."},
    };
    int n = 0;
    for (const auto& parts : steps) {
        for (const std::vector<std::string>& dialog :
             {std::vector<std::string>{"Hi!"}, std::vector<std::string>{"Hello.", "Hi!", "Hello again.", "Hi!"}}) {
            TTempDir dir;
            TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
            for (const std::string& line : dialog) brain.Insert(brain.Count(), line);
            std::string content;
            for (const std::string& part : parts) {
                content += part;
                dir.Write("User.mem", content);
                EXPECT_TRUE(SameAsPlain(brain))
                    << "steps " << n << " after " << content.size() << " bytes, " << dialog.size() << " dialog lines";
            }
        }
        ++n;
    }
}

TEST(MemoryChange, FileRemovedAndCreatedAgain) {
    TTempDir dir;
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Insert(0, "Hi!");
    dir.Write("User.mem", "Hi!\r\nHello.\r\n");
    ASSERT_TRUE(SameAsPlain(brain));
    ASSERT_EQ(ReplyCandidates(brain).size(), 1u);
    std::filesystem::remove(dir.Path("User.mem"));
    EXPECT_TRUE(ReplyCandidates(brain).empty());
    dir.Write("User.mem", "Hi!\r\nHello.\r\n");
    EXPECT_TRUE(SameAsPlain(brain));
    EXPECT_EQ(ReplyCandidates(brain).size(), 1u);
}

// After a reply from the kept copy, a file that exists but cannot be opened
// is still an error, reported as the plain engine reports it. (The process
// is left without a free file descriptor, which stops even root.)
TEST(MemoryChange, FileThatCannotBeOpenedRaisesAfterACachedReply) {
    TTempDir dir;
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Insert(0, "Hi!");
    dir.Write("User.mem", "Hi!\r\nHello.\r\n");
    std::string reply;
    MakeReply(brain, false, reply);
    ASSERT_EQ(reply, "Hello.");

    // Out of descriptors at the open (a seam, not a real limit: the
    // sanitizers need descriptors of their own to report).
    std::string message;
    {
        TScopedFileFaults faults;
        faults.Fail(TFileCall::Open, "User.mem", EMFILE);
        try {
            MakeReply(brain, false, reply);
        } catch (const EFOpenError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Cannot open file " + dir.Path("User.mem"));
    // And once the file can be opened again, the reply is as before.
    MakeReply(brain, false, reply);
    EXPECT_EQ(reply, "Hello.");
}

// A file read while it was old enough for its stamp (identity, size and
// times) to tell is not read again while the stamp stays; a file changed
// just before it was read is compared again at every reply, since a change
// within the file system's clock tick could keep its stamp.
TEST(MemoryChange, OnlyASettledUnchangedFileIsNotReadAgain) {
    testgen::TDialogGenerator gen(22);
    TTempDir dir;
    dir.Write("User.mem", gen.Memory(20000));
    const auto reads = [&](TBrain& brain) {
        TScopedFileFaults calls;
        std::string reply;
        MakeReply(brain, false, reply);
        return std::count_if(calls.Seen.begin(), calls.Seen.end(), [&](const auto& c) {
            return c.first == TFileCall::Read && c.second == dir.Path("User.mem");
        });
    };
    TManualClock clock;
    SetClock(&clock);
    for (const bool settled : {true, false}) {
        // Far later than the file was written, or before it.
        clock.Wall = settled ? std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   (std::chrono::system_clock::now() + std::chrono::hours(1)).time_since_epoch())
                                   .count()
                             : 0;
        TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
        brain.Insert(0, gen.Phrase());
        EXPECT_GT(reads(brain), 0) << settled;
        EXPECT_EQ(reads(brain) == 0, settled) << settled;
        EXPECT_TRUE(SameAsPlain(brain)) << settled;
    }
    SetClock(nullptr);
}

// A copy of a history starts without the original's kept files: the two
// never share what one of them read.
TEST(MemoryChange, CopiedHistoryKeepsItsOwnCache) {
    TTempDir dir;
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Insert(0, "Hi!");
    dir.Write("User.mem", "Hi!\r\nHello.\r\n");
    ASSERT_EQ(ReplyCandidates(brain).size(), 1u);
    TBrain copy = brain;
    copy.UserMemoryFile = dir.Path("Other.mem");
    dir.Write("Other.mem", "Hi!\r\nBye.\r\n\r\nHi!\r\nSee you.\r\n");
    EXPECT_EQ(ReplyCandidates(copy).size(), 2u);
    EXPECT_EQ(ReplyCandidates(brain).size(), 1u);
}
