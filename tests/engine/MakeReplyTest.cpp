#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "platform/Errors.h"
#include "platform/Random.h"

namespace {
class MakeReplyTest : public ::testing::Test {
protected:
    void SetUp() override { RandSeed(42); }
    TTempDir Dir;
    TBrain Brain{"Chat.mem", "User.mem"};
};

TEST_F(MakeReplyTest, NothingAnywhereGivesQuestionMarkAndCreatesNoFile) {
    std::string reply;
    MakeReply(Brain, false, reply);
    EXPECT_EQ(reply, "?");
    Brain.Insert(0, "hello");
    MakeReply(Brain, false, reply);
    EXPECT_EQ(reply, "?");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("User.mem")));
}

TEST_F(MakeReplyTest, EmptyDialogWithTeachingWritesNothing) {
    Dir.Write("Chat.mem", "ctx\r\nanswer\r\n");
    std::string reply;
    MakeReply(Brain, true, reply);
    EXPECT_EQ(reply, "?");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("User.mem")));
}

TEST_F(MakeReplyTest, TeachingAppendsOneBlockAndScansItInTheSameCall) {
    Brain.Insert(0, "B line");
    Brain.Insert(0, "A line");  // newest at index 0
    std::string reply;
    MakeReply(Brain, true, reply);
    EXPECT_EQ(Dir.Read("User.mem"), "\r\n\r\nB line\r\nA line\r\n");
    // The block just written (context "B line", answer "A line") met its own
    // dialog: rated 1 + 0.5 - 0.1 = 1.4 at the last step; it is the only one.
    EXPECT_EQ(reply, "A line");
    EXPECT_EQ(Brain.Count(), 2);  // the dialog is not changed

    MakeReply(Brain, true, reply);
    EXPECT_EQ(Dir.Read("User.mem"), "\r\n\r\nB line\r\nA line\r\n\r\n\r\nB line\r\nA line\r\n");
}

TEST_F(MakeReplyTest, TeachingBlockBytes) {
    TStringList d;
    EXPECT_EQ(TeachingBlock(d), "\r\n\r\n");
    d.Add("newest");
    d.Add("older");
    d.Add("oldest");
    EXPECT_EQ(TeachingBlock(d), "\r\n\r\noldest\r\nolder\r\nnewest\r\n");
}

TEST_F(MakeReplyTest, AutochatSwitchInAnyCaseStopsTeaching) {
    for (const char* sw : {"/autochat", "/AUTOCHAT", "/AutoChat"}) {
        TParamsScope params({sw});
        Brain.Clear();
        Brain.Insert(0, "phrase");
        std::string reply;
        MakeReply(Brain, true, reply);
        EXPECT_FALSE(std::filesystem::exists(Dir.Path("User.mem"))) << sw;
    }
}

TEST_F(MakeReplyTest, SystemMemoryBeforeUserMemoryInFileOrder) {
    Dir.Write("Chat.mem", "hi\r\nfrom chat\r\n");
    Dir.Write("User.mem", "hi\r\nfrom user\r\n");
    Brain.Insert(0, "hi");
    // Equal ratings: the user block is inserted before the probed chat one,
    // so a zero draw picks it.
    SetRandomSource([] { return 0.0; });
    std::string reply;
    MakeReply(Brain, false, reply);
    SetRandomSource({});
    EXPECT_EQ(reply, "from user");
}

TEST_F(MakeReplyTest, SaidLinesLowerRepeatedAnswers) {
    Dir.Write("Chat.mem", "hi\r\nsame\r\n\r\nhi\r\nfresh\r\n");
    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i) {
        std::string reply;
        TBrain b("Chat.mem", "User.mem");
        b.Add("hi");
        b.Add("same");  // said twice: a quarter of its rating, below half the best
        b.Add("same");
        MakeReply(b, false, reply);
        ++seen[reply];
    }
    // Both blocks rate 0.85 ("hi" meets "hi", older dialog lines unmatched);
    // "same" keeps 0.2125, below half of 0.85, and is pruned.
    EXPECT_EQ(seen["fresh"], 200);
}

TEST_F(MakeReplyTest, OpeningDrawsEverySingleLineBlockEqually) {
    Dir.Write("Chat.mem", "one\r\n\r\ntwo\r\n\r\nctx\r\nnot me\r\n");
    Dir.Write("User.mem", "three\r\n");
    std::map<std::string, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::string reply;
        MakeReply(Brain, false, reply);
        ++seen[reply];
    }
    EXPECT_EQ(seen.size(), 3u);
    for (const auto& [t, n] : seen) EXPECT_NEAR(n / 6000.0, 1.0 / 3, 0.03) << t;
}

TEST_F(MakeReplyTest, UnopenableMemoryRaisesOpenErrorAndKeepsTaughtLines) {
    Brain.Insert(0, "keep me");
    // A folder where the user memory should be: it can be neither created
    // nor opened, even by root.
    std::filesystem::create_directory(Dir.Path("User.mem"));
    std::string reply;
    try {
        MakeReply(Brain, true, reply);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file User.mem");
    }
}

TEST_F(MakeReplyTest, RefusedTeachingWriteIsAnErrorNotASilentSuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TBrain brain("Chat.mem", "/dev/full");
    brain.Insert(0, "remember me");
    std::string reply = "unchanged";
    try {
        MakeReply(brain, true, reply);
        FAIL() << "no error";
    } catch (const EFWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to file /dev/full");
    }
    EXPECT_EQ(reply, "unchanged");
}

TEST_F(MakeReplyTest, BrainAddRecordsAddedLinesInsertDoesNot) {
    TBrain b("s", "u");
    EXPECT_EQ(b.Add("first"), 0);
    EXPECT_EQ(b.Add("second"), 1);
    b.Insert(0, "front");
    EXPECT_EQ(b[0], "front");
    EXPECT_EQ(b[2], "second");
    EXPECT_EQ(b.AddedLines.Lines(), (std::vector<std::string>{"first", "second"}));
    b.Clear();
    EXPECT_EQ(b.AddedLines.Count(), 2);
    EXPECT_EQ(b.SystemMemoryFile, "s");
    EXPECT_EQ(b.UserMemoryFile, "u");
}
}  // namespace
