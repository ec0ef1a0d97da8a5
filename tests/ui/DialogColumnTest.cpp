// The paragraph operations and the character schedule of the three output
// methods, against a view in memory and a manual clock.
#include <gtest/gtest.h>

#include <functional>

#include "FakeView.h"
#include "UiTestEnv.h"
#include "platform/Random.h"
#include "ui/core/DialogColumn.h"

namespace {
// Each test gets its own manual clock, view and column; the column is bound to View, so View's
// paragraphs, snapshots and pump count show everything the column did.
class DialogColumnTest : public ::testing::Test {
protected:
    TUiTestEnv Env;
    TFakeView View;
    TDialogColumn Column{View};
};

TEST_F(DialogColumnTest, AddMessageLeavesAnEmptyOpenParagraphOfKindTwo) {
    // The loop appends to one column, so the filled paragraph is read second from the end. Kind 7
    // is stored as given.
    for (const int kind : {0, 1, 2, 7}) {
        Column.AddMessage("text", kind);
        ASSERT_GE(View.Paragraphs.size(), 2u);
        const auto& filled = View.Paragraphs[View.Paragraphs.size() - 2];
        EXPECT_EQ(filled.Kind, kind);
        EXPECT_EQ(filled.Text, "text");
        EXPECT_EQ(View.Paragraphs.back(), (TFakeParagraph{2, ""})) << "kind " << kind;
    }
    // AddMessage handles the window's messages during its output (see the pump-count test below).
    EXPECT_GT(View.Pumps, 0);
}

TEST_F(DialogColumnTest, OperationsOnAnEmptyColumn) {
    // With no paragraph, SetLastText, GetLastText and TypeChar of code 8 create nothing and change
    // nothing.
    Column.SetLastText("lost");
    EXPECT_TRUE(View.Paragraphs.empty());
    EXPECT_EQ(Column.GetLastText(), "");
    Column.TypeChar(8);
    EXPECT_TRUE(View.Paragraphs.empty());

    // AppendToLast on an empty column makes the first paragraph itself, with the kind it was
    // given.
    Column.AppendToLast("first", 1);
    ASSERT_EQ(View.Paragraphs.size(), 1u);
    EXPECT_EQ(View.Paragraphs[0], (TFakeParagraph{1, "first"}));
}

TEST_F(DialogColumnTest, BackspaceOnAnEmptyParagraphLeavesItEmpty) {
    Column.AddParagraph();
    // Code 8 on an empty paragraph does nothing; after 'x' it removes that one character and
    // leaves the paragraph empty.
    Column.TypeChar(8);
    EXPECT_EQ(Column.GetLastText(), "");
    Column.TypeChar('x');
    Column.TypeChar(8);
    EXPECT_EQ(Column.GetLastText(), "");
}

TEST_F(DialogColumnTest, OnlyAddMessageAppendToLastAndTypeCharHandleMessages) {
    // Clicks and keys are handled only at these points of an output; the
    // other operations leave the window unpainted and unresponsive.
    struct TCase {
        const char* Name;
        std::function<void(TDialogColumn&)> Run;
        int Pumps;
    };
    const TCase cases[] = {
        {"AddParagraph", [](TDialogColumn& c) { c.AddParagraph(); }, 0},
        {"SetLastText", [](TDialogColumn& c) { c.SetLastText("x"); }, 0},
        {"GetLastText", [](TDialogColumn& c) { c.GetLastText(); }, 0},
        {"Delay", [](TDialogColumn& c) { c.Delay(50); }, 0},
        {"AppendToLast", [](TDialogColumn& c) { c.AppendToLast("x", 1); }, 1},
        {"TypeChar", [](TDialogColumn& c) { c.TypeChar('x'); }, 1},
        {"TypeChar of code 8", [](TDialogColumn& c) { c.TypeChar(8); }, 1},
        {"AddMessage", [](TDialogColumn& c) { c.AddMessage("x", 2); }, 2},
    };
    // All cases run in turn on one column, so each sees the paragraphs left by the ones before.
    // This first paragraph gives SetLastText, GetLastText and TypeChar something to act on from
    // the start.
    Column.AddParagraph();
    for (const TCase& c : cases) {
        // Counting the difference keeps each case's count apart from the pumps of earlier cases.
        const int before = View.Pumps;
        c.Run(Column);
        EXPECT_EQ(View.Pumps - before, c.Pumps) << c.Name;
    }
}

TEST_F(DialogColumnTest, DelayMovesTheClockAndNothingElse) {
    // A zero or negative delay does not sleep at all.
    Column.Delay(0);
    Column.Delay(-5);
    EXPECT_EQ(Env.Clock.Slept, 0);
    // The view is not Live, so a delay only moves the clock and pumps nothing.
    Column.Delay(120);
    EXPECT_EQ(Env.Clock.Now, 120);
    EXPECT_EQ(View.Pumps, 0);
}

TEST_F(DialogColumnTest, ALiveViewHandlesItsMessagesThroughoutAPause) {
    // Regression: the window neither painted nor took typing while it paused
    // before and during a reply.
    View.Live = true;
    std::vector<std::int64_t> pumpedAt;
    View.OnPump = [&] { pumpedAt.push_back(Env.Clock.Now); };
    // A live view pumps every 10 ms slice and once more after the 5 ms remainder: 10, 20, 30, 35.
    Column.Delay(35);
    EXPECT_EQ(Env.Clock.Now, 35);
    EXPECT_EQ(pumpedAt, (std::vector<std::int64_t>{10, 20, 30, 35}));

    // Closing the window during a pause ends the pause at the next slice.
    pumpedAt.clear();
    View.OnPump = [&] {
        pumpedAt.push_back(Env.Clock.Now);
        View.Closed = true;
    };
    // The first slice ends at 35 + 10 = 45, and its pump closes the window. The remaining 1955 ms
    // are skipped, so the clock stays at 45.
    Column.Delay(2000);
    EXPECT_EQ(pumpedAt, (std::vector<std::int64_t>{45}));
    EXPECT_EQ(Env.Clock.Now, 45);
}

// One output method run on one reply. Draws are the scripted random values in the order they must
// be taken. Expected is every (time, last-paragraph text) change the view should record.
struct TScheduleCase {
    const char* Name;
    int Method;
    std::string Reply;
    std::vector<double> Draws;
    std::vector<TSnapshot> Expected;
};

// Pick(k, n): the draw that makes Random(n) return k.
const std::vector<TScheduleCase> kScheduleCases = {
    {"running line: 30 ms before every character", omRunningLine, "abc", {},
     {{0, ""}, {30, "a"}, {60, "ab"}, {90, "abc"}, {90, "abc"}}},
    {"simple: the whole reply in one step", omSimple, "abc", {}, {{0, ""}, {0, "abc"}, {0, "abc"}}},
    {"any other method counts as simple", 9, "ab", {}, {{0, ""}, {0, "ab"}, {0, "ab"}}},
    {"terminal: typo before the space, then the space pause",
     omTerminal,
     "a b",
     {TScriptedRandom::Pick(5, 20), TScriptedRandom::Pick(0, 20), TScriptedRandom::Pick(50, 300),
      TScriptedRandom::Pick(20, 200), TScriptedRandom::Pick(10, 200), TScriptedRandom::Pick(3, 20)},
     {{0, ""}, {80, "a"}, {160, "a!"}, {310, "a"}, {440, "a "}, {520, "a b"}, {520, "a b"}}},
    {"terminal: a typo on code 255 types code 0 and erases it",
     omTerminal,
     "\xFF",
     {TScriptedRandom::Pick(0, 20), TScriptedRandom::Pick(0, 300), TScriptedRandom::Pick(0, 200)},
     {{0, ""}, {80, std::string(1, '\0')}, {180, ""}, {280, "\xFF"}, {280, "\xFF"}}},
    {"terminal: longest typo episode", omTerminal, "q",
     {TScriptedRandom::Pick(0, 20), TScriptedRandom::Pick(299, 300), TScriptedRandom::Pick(199, 200)},
     {{0, ""}, {80, "r"}, {479, ""}, {778, "q"}, {778, "q"}}},
    {"terminal: an empty reply draws nothing", omTerminal, "", {}, {{0, ""}, {0, ""}}},
};

class OutputScheduleTest : public ::testing::TestWithParam<TScheduleCase> {
protected:
    TUiTestEnv Env;
    TFakeView View;
    TDialogColumn Column{View};
};

TEST_P(OutputScheduleTest, ShowsTheReplyOnSchedule) {
    const TScheduleCase& c = GetParam();
    // The scripted source stays in scope for the whole output, so each random draw the column
    // makes comes from Draws.
    TScriptedRandom random(c.Draws);
    // An open paragraph first, as the turn cycle leaves one. The tables show it being cleared at
    // time 0, then each step, then the finished text once more as it is closed.
    Column.AddParagraph();
    Column.OutputReply(c.Reply, c.Method);

    EXPECT_EQ(View.Snapshots, c.Expected);
    EXPECT_EQ(random.Used(), c.Draws.size()) << "every scripted draw, in order, and no more";
    ASSERT_EQ(View.Paragraphs.size(), 2u);
    // Whatever the method or timing, the reply ends up as a kind-1 paragraph followed by a fresh
    // empty kind-2 paragraph.
    EXPECT_EQ(View.Paragraphs[0], (TFakeParagraph{1, c.Reply}));
    EXPECT_EQ(View.Paragraphs[1], (TFakeParagraph{2, ""}));
}

// Names come from the index because the case names contain spaces and colons.
INSTANTIATE_TEST_SUITE_P(Methods, OutputScheduleTest, ::testing::ValuesIn(kScheduleCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DialogColumnTest, TerminalSimulationAlwaysEndsWithExactlyTheReply) {
    // The replies cover ASCII, bytes above 127, an embedded zero (the length 3 keeps it) and only
    // spaces. Typos and their erasure must never change the final text.
    const std::string replies[] = {"Hello, how are you?", "\xCF\xF0\xE8\xE2\xE5\xF2 \xFF \xFF\xFF",
                                   std::string("a\0b", 3), "          "};
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
        for (const std::string& reply : replies) {
            // The column and clock are reused across the 160 runs. Clearing the paragraphs keeps
            // index 0 the reply's paragraph, and start measures this run only.
            View.Paragraphs.clear();
            RandSeed(seed);
            const std::int64_t start = Env.Clock.Now;
            Column.AddParagraph();
            Column.OutputReply(reply, omTerminal);
            ASSERT_EQ(View.Paragraphs[0].Text, reply) << "seed " << seed;
            // Terminal output spends at least 80 ms per character, as in every terminal schedule
            // above.
            EXPECT_GE(Env.Clock.Now - start, 80 * static_cast<std::int64_t>(reply.size()));
        }
}

TEST_F(DialogColumnTest, ClosingTheWindowMidReplyPutsTheRestOutAtOnce) {
    // Regression: a window closed mid-reply left the program typing the rest,
    // unseen, before it could end.
    // A long reply would otherwise go on typing, unseen, for as long as it
    // takes (80 ms and more per character) before the program can end.
    const std::string reply = "The quick brown fox jumps over the lazy dog";
    for (const int method : {omTerminal, omRunningLine}) {
        View.Paragraphs.clear();
        View.Closed = false;
        // A fixed seed makes the terminal typos the same on every run.
        RandSeed(3);
        std::int64_t closedAt = -1;
        // The window is closed at the first pump that sees five characters. The Closed check keeps
        // closedAt at that first moment.
        View.OnPump = [&] {
            if (View.GetLastText().size() == 5 && !View.Closed) {
                View.Closed = true;
                closedAt = Env.Clock.Now;
            }
        };
        Column.AddParagraph();
        Column.OutputReply(reply, method);
        // Cleared so that later pumps cannot call a lambda that refers to locals of this loop
        // pass.
        View.OnPump = nullptr;
        ASSERT_GE(closedAt, 0);
        EXPECT_EQ(View.Paragraphs[0], (TFakeParagraph{1, reply})) << method;
        EXPECT_EQ(View.Paragraphs[1], (TFakeParagraph{2, ""}));
        // The clock carries over between the two methods. The check is that it did not move after
        // closing, not an absolute time.
        EXPECT_EQ(Env.Clock.Now, closedAt) << "no pause after the window was closed, method " << method;
    }
}

TEST_F(DialogColumnTest, RunningLineOfTenCharactersTakesThreeHundredMilliseconds) {
    Column.AddParagraph();
    Column.OutputReply("0123456789", omRunningLine);
    // 10 characters at 30 ms each.
    EXPECT_EQ(Env.Clock.Now, 300);
}
}  // namespace
