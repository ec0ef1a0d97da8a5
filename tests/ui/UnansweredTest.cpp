// The list of phrases the program could not answer well.
#include <gtest/gtest.h>

#include "engine/reply/UReplyReport.h"
#include "platform/Files.h"
#include "ui/UiTestEnv.h"
#include "ui/core/Unanswered.h"

namespace {

TEST(UnansweredTest, WeakRepliesAreTheOnesWithoutAGoodCandidate) {
    struct Case {
        bool hasChoice;
        double best;
        bool weak;
    };
    const Case cases[] = {{false, 0, true}, {true, 0.05, true}, {true, 0.299, true}, {true, 0.3, false}, {true, 1.35, false}};
    for (const auto& c : cases) {
        TReplyReport r;
        r.Made = true;
        r.HasChoice = c.hasChoice;
        r.BestRating = c.best;
        EXPECT_EQ(IsWeakReply(r), c.weak) << c.best;
    }
}

TEST(UnansweredTest, FileLiesBesideTheLog) {
    EXPECT_EQ(UnansweredFileFor("Chat.log"), "Unanswered.txt");
    EXPECT_EQ(UnansweredFileFor("/home/a/.local/share/velmora/Chat.log"), "/home/a/.local/share/velmora/Unanswered.txt");
}

TEST(UnansweredTest, RecordsAreUtf8LinesListedNewestFirst) {
    TUiTestEnv env;
    TUnanswered u("Unanswered.txt");
    EXPECT_TRUE(u.List().empty());
    u.Record("qwzx", "2026-12-17 10:00:00");
    u.Record("\xEA\xF2\xEE \xF2\xFB?\r\n\t", "2026-12-17 10:01:00");  // кто ты?
    EXPECT_EQ(env.Read("Unanswered.txt"), "2026-12-17 10:00:00\tqwzx\n"
                                          "2026-12-17 10:01:00\t\xD0\xBA\xD1\x82\xD0\xBE \xD1\x82\xD1\x8B?   \n");
    const auto list = u.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].When, "2026-12-17 10:01:00");
    EXPECT_EQ(list[1].Phrase, "qwzx");
}

TEST(UnansweredTest, RemoveTakesOneWholeLineAndKeepsTheRest) {
    TUiTestEnv env;
    const std::string text = "t1\tab\nt2\tab\nhand edit\nt3\tabc\n";
    env.Write("Unanswered.txt", text);
    TUnanswered u("Unanswered.txt");
    auto list = u.List();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(u.Remove(list[2]));  // "t2\tab": not the "ab" inside "t3\tabc"
    EXPECT_EQ(env.Read("Unanswered.txt"), "t1\tab\nhand edit\nt3\tabc\n");
    EXPECT_FALSE(u.Remove(list[2])) << "already gone";
    EXPECT_TRUE(u.Remove(list[0]));
    EXPECT_EQ(env.Read("Unanswered.txt"), "t1\tab\nhand edit\n");
}

// Regression: the list was read whole for the log viewer and /unanswered
// (100 MB: minutes and about 1 GB of memory).
TEST(UnansweredTest, TheNewestRecordsAreReadFromTheEndOnly) {
    TUiTestEnv env;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "2026-12-17 10:00:00\tphrase " + std::to_string(i) + "\n";
    env.Write("Unanswered.txt", text);
    TUnanswered u("Unanswered.txt");
    const TUnanswered::TNewest newest = u.Newest(3);
    ASSERT_EQ(newest.Entries.size(), 3u);
    EXPECT_EQ(newest.Entries[0].Phrase, "phrase 4999");
    EXPECT_EQ(newest.Entries[2].Phrase, "phrase 4997");
    EXPECT_TRUE(newest.Older);
    const TUnanswered::TNewest all = u.Newest(10000);
    EXPECT_EQ(all.Entries.size(), 5000u);
    EXPECT_FALSE(all.Older);
    EXPECT_EQ(all.Entries.back().Phrase, "phrase 0");
    EXPECT_TRUE(u.Newest(0).Entries.empty());
}

}  // namespace
