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
    // The cases sit on both sides of the 0.3 boundary (0.299 weak, 0.3 not), and a report without
    // a choice counts as weak even with a rating of 0.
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
    // Only the last path component changes; the directory part is kept byte for byte.
    EXPECT_EQ(UnansweredFileFor("/home/a/.local/share/velmora/Chat.log"), "/home/a/.local/share/velmora/Unanswered.txt");
}

// The records of the list, file order.
std::vector<TRecord> Records(const std::string& file) {
    const TRecordIndex index = ScanRecords(file, TRecordKind::Line);
    std::vector<TRecord> all;
    for (std::size_t p = 0; p < index.Pages(); ++p)
        for (TRecord& r : ReadPage(file, index, p)) all.push_back(std::move(r));
    return all;
}

TEST(UnansweredTest, RecordsAreUtf8LinesOfTimeAndPhrase) {
    TUiTestEnv env;
    TUnanswered u("Unanswered.txt");
    u.Record("qwzx", "2026-12-17 10:00:00");
    // The phrase is given as Windows-1251 bytes and is written as UTF-8; the trailing CR, LF and
    // tab each become one space, which is why the expected line ends in three spaces before the
    // newline.
    u.Record("\xEA\xF2\xEE \xF2\xFB?\r\n\t", "2026-12-17 10:01:00");  // кто ты?
    EXPECT_EQ(env.Read("Unanswered.txt"), "2026-12-17 10:00:00\tqwzx\n"
                                          "2026-12-17 10:01:00\t\xD0\xBA\xD1\x82\xD0\xBE \xD1\x82\xD1\x8B?   \n");
    const auto list = Records("Unanswered.txt");
    ASSERT_EQ(list.size(), 2u);
    // EntryOf splits a record at its tab into When and Phrase.
    EXPECT_EQ(TUnanswered::EntryOf(list[1]).When, "2026-12-17 10:01:00");
    EXPECT_EQ(TUnanswered::EntryOf(list[0]).Phrase, "qwzx");
}

TEST(UnansweredTest, RemoveTakesTheListedLineWhereItStoodAndKeepsTheRest) {
    TUiTestEnv env;
    const std::string text = "t1\tab\nt2\tab\nhand edit\nt3\tabc\n";
    env.Write("Unanswered.txt", text);
    TUnanswered u("Unanswered.txt");
    const auto list = Records("Unanswered.txt");
    ASSERT_EQ(list.size(), 4u);
    // A hand-written line with no tab still lists, with the whole line as its Phrase.
    EXPECT_EQ(TUnanswered::EntryOf(list[2]).Phrase, "hand edit");
    // The record names a line by where it stood; once that line is gone, the same record no longer
    // matches, so the second Remove returns false and writes nothing.
    EXPECT_TRUE(u.Remove(list[1]));
    EXPECT_EQ(env.Read("Unanswered.txt"), "t1\tab\nhand edit\nt3\tabc\n");
    EXPECT_FALSE(u.Remove(list[1])) << "already gone";
    EXPECT_EQ(env.Read("Unanswered.txt"), "t1\tab\nhand edit\nt3\tabc\n");
    EXPECT_TRUE(u.Remove(list[0]));
    EXPECT_EQ(env.Read("Unanswered.txt"), "hand edit\nt3\tabc\n");
}

// Regression: the list was read whole for the log viewer and /unanswered
// (100 MB: minutes and about 1 GB of memory), and then only the newest
// thousand phrases were shown. Every record is listed now, a page at a time.
TEST(UnansweredTest, EveryRecordOfALongListIsReachable) {
    TUiTestEnv env;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "2026-12-17 10:00:00\tphrase " + std::to_string(i) + "\n";
    env.Write("Unanswered.txt", text);
    const TRecordIndex index = ScanRecords("Unanswered.txt", TRecordKind::Line);
    ASSERT_EQ(index.Count, 5000u);
    const TRecordRows rows = TRecordRows::All(index);
    // Row numbers count from the newest record, so row 0 is the last line of the file and row 4999
    // the first.
    const auto newest = ReadRows("Unanswered.txt", index, rows, {0, 1, 4999});
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(TUnanswered::EntryOf(newest[0]).Phrase, "phrase 4999");
    EXPECT_EQ(TUnanswered::EntryOf(newest[1]).Phrase, "phrase 4998");
    EXPECT_EQ(TUnanswered::EntryOf(newest[2]).Phrase, "phrase 0");
    TUnanswered u("Unanswered.txt");
    // Row 2500 is record 5000 - 1 - 2500 = 2499, that is "phrase 2499".
    EXPECT_TRUE(u.Remove(ReadRows("Unanswered.txt", index, rows, {2500})[0]));
    EXPECT_EQ(env.Read("Unanswered.txt").find("\tphrase 2499\n"), std::string::npos);
    // Only that one line goes; everything else keeps its bytes, so the file shrinks by exactly the
    // line's length.
    EXPECT_EQ(env.Read("Unanswered.txt").size(), text.size() - std::string("2026-12-17 10:00:00\tphrase 2499\n").size());
}

}  // namespace
