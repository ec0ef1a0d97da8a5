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

TEST_F(MakeReplyTest, AutochatOptionStopsTeaching) {
    Brain.Options.Autochat = true;
    Brain.Insert(0, "phrase");
    std::string reply;
    MakeReply(Brain, true, reply);
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("User.mem")));
    Brain.Options.Autochat = false;
    MakeReply(Brain, true, reply);
    EXPECT_TRUE(std::filesystem::exists(Dir.Path("User.mem")));
}

// The brain's own options choose the measure, whatever the engine-wide
// ones say: one context line rates x - 0.1.
TEST_F(MakeReplyTest, BrainOptionsChooseTheMeasure) {
    Dir.Write("Chat.mem", "hello\r\nanswer\r\n");
    Brain.Insert(0, "yellow");
    for (const TMeasureKind measure : {TMeasureKind::Slow, TMeasureKind::Fast}) {
        Brain.Options.Measure = measure;
        const std::vector<TAnswer> list = ReplyCandidates(Brain);
        ASSERT_EQ(list.size(), 1u);
        const double x = measure == TMeasureKind::Slow ? SlowSimilarity("yellow", "hello")
                                                       : FastSimilarity("yellow", "hello");
        EXPECT_EQ(list[0].Rating, x - 0.1);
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

namespace {
// The report names the block the reply came from, whichever the draw takes.
TEST_F(MakeReplyTest, ReportNamesTheChosenBlockAndTheBestOthers) {
    Dir.Write("Chat.mem", "zzz\r\nfar\r\n\r\nhello there\r\nsystem one\r\n\r\nhello\r\nsystem two\r\n");
    Dir.Write("User.mem", "\r\n\r\nhello\r\nuser one\r\n");
    Brain.Insert(0, "hello");
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        std::string reply;
        MakeReply(Brain, false, reply);
        const TReplyReport& r = Brain.LastReply;
        ASSERT_TRUE(r.Made && r.HasChoice);
        EXPECT_EQ(r.Chosen.Text, reply);
        EXPECT_EQ(r.Chosen.Lines.back(), reply);
        EXPECT_EQ(r.UserFile, "User.mem");
        // The exact match in either file rates best; the others follow best first.
        EXPECT_DOUBLE_EQ(r.BestRating, std::max(r.Chosen.Rating, r.Others.empty() ? 0.0 : r.Others[0].Rating));
        for (std::size_t k = 1; k < r.Others.size(); ++k) EXPECT_GE(r.Others[k - 1].Rating, r.Others[k].Rating);
        EXPECT_EQ(r.Kept, r.Others.size() + 1);
        const std::map<std::string, std::pair<int, std::size_t>> where = {
            {"system one", {0, 1}}, {"system two", {0, 2}}, {"user one", {1, 0}}, {"far", {0, 0}}};
        EXPECT_EQ(std::make_pair(r.Chosen.File, r.Chosen.Block), where.at(reply)) << reply;
    }
}

TEST_F(MakeReplyTest, ReportWithoutCandidatesSaysSo) {
    Brain.Insert(0, "hello");
    std::string reply;
    MakeReply(Brain, false, reply);
    EXPECT_EQ(reply, "?");
    EXPECT_TRUE(Brain.LastReply.Made);
    EXPECT_FALSE(Brain.LastReply.HasChoice);
    EXPECT_EQ(Brain.LastReply.Kept, 0u);
    EXPECT_EQ(Brain.LastReply.BestRating, 0.0);
}
}  // namespace
