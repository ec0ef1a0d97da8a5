// The turn cycle against a view in memory, a scripted engine, a manual
// clock and a temporary folder: what is shown, what "Chat.log" receives byte
// for byte, what the history holds, and when the reply comes out.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "Conversation.h"
#include "engine/UHelper.h"
#include "support/FileFaults.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "settings/USettings.h"
#include "ui/core/LessonNote.h"
#include "ui/core/Texts.h"
#include "ui/core/TurnCycle.h"

namespace {
// Every record in the log and memory files ends with this pair, and a new dialog writes one bare
// pair as its break, so the expected bytes are built from it.
const std::string CRLF = "\r\n";

// Shared setup for the turn-cycle cases: an environment with a manual clock and a temporary
// folder, a view kept in memory, a scripted engine, and the cycle under test built on all three.
class TurnCycleTest : public ::testing::Test {
protected:
    // Hands the scripted engine to the options, builds the cycle on the view and the store, and
    // runs Create, which shows the banner but starts no dialog.
    TTurnCycle& Start(TTurnOptions options = {}) {
        options.Engine = Engine.Make();
        Cycle = std::make_unique<TTurnCycle>(View, Env.Store(), std::move(options));
        Cycle->Create();
        return *Cycle;
    }
    // Starts and opens a dialog left to the human.
    TTurnCycle& StartListening() {
        Start();
        // The draw object is in scope while Activate draws; 0.25 is below the 0.5 at which the
        // draw cases show the system beginning, so the human starts.
        TScriptedRandom human({0.25});
        Cycle->Activate();
        return *Cycle;
    }
    // Puts the phrase in the Win form into the input line and presses Enter through Say, as the
    // person would.
    void Say(const std::string& utf8) {
        View.Input = Win(utf8);
        Cycle->Say();
    }
    // Reduces the view to its paragraph texts so that whole sequences can be compared at once.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& p : View.Paragraphs) texts.push_back(p.Text);
        return texts;
    }

    TUiTestEnv Env;
    TFakeView View;
    TScriptedEngine Engine;
    // Declared last so that it is destroyed first, before the view, store and engine it was built
    // on.
    std::unique_ptr<TTurnCycle> Cycle;
};

// Create alone shows the banner and an empty open paragraph (kind 2) that the next text will fill,
// and leaves the cycle busy: no dialog begins until Activate decides who speaks first.
TEST_F(TurnCycleTest, CreationShowsTheBannerAndStaysBusyUntilActivated) {
    Start();
    ASSERT_EQ(View.Paragraphs.size(), 2u);
    EXPECT_EQ(View.Paragraphs[0], (TFakeParagraph{2, Texts::Banner()}));
    EXPECT_EQ(View.Paragraphs[1], (TFakeParagraph{2, ""}));
    EXPECT_EQ(View.Status, "");
    EXPECT_TRUE(Cycle->IsBusy());
    EXPECT_TRUE(Cycle->FirstActivationPending());
    // With no files named in the options, the bare names are used.
    EXPECT_EQ(Cycle->Brain().SystemMemoryFile, "Chat.mem");
    EXPECT_EQ(Cycle->Brain().UserMemoryFile, "User.mem");
    EXPECT_EQ(Env.Read("Chat.log"), "") << "nothing is logged before the first dialog";
}

// Traces a whole human turn: the clock starts at 10 000 ms, the phrase loses its outer blanks, it
// is shown in the Win form, logged and kept in the Dos form, and the reply appears at 12 000 ms.
TEST_F(TurnCycleTest, HumanTurnShowsLogsAndRemembersTheExchange) {
    Engine.Replies = {Dos("Привет! Как дела?")};
    StartListening();
    Env.Clock.Now = 10'000;
    Say("  Привет, Велмора\t ");

    // Activate turned the open paragraph into the starting text and added an empty gap and a new
    // open paragraph; the phrase fills that open one at index 3, and a fresh empty paragraph
    // follows the reply.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts::Banner(), Texts::HumanStarts, "", Win("Привет, Велмора"),
                                                 Win("Привет! Как дела?"), ""}));
    // Kind 0 is the person's phrase, kind 1 a system reply, kind 2 the banner, notices and the
    // empty open paragraph.
    EXPECT_EQ(View.Paragraphs[3].Kind, 0);
    EXPECT_EQ(View.Paragraphs[4].Kind, 1);
    EXPECT_EQ(View.Paragraphs[5].Kind, 2);
    // The leading pair is the break written when the dialog began; each record is two spaces, a
    // head byte, a colon and a space, the text in the Dos form and a closing pair.
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: " + Dos("Привет, Велмора") + CRLF + "  \x91: " +
                                        Dos("Привет! Как дела?") + CRLF);
    // The history holds the newest line first: the reply on top, then the phrase it answers.
    EXPECT_EQ(Cycle->Brain().Lines(), (std::vector<std::string>{Dos("Привет! Как дела?"), Dos("Привет, Велмора")}));
    // The engine got the history as it stood at thinking time, which held only the new phrase.
    EXPECT_EQ(Engine.Seen, (std::vector<std::vector<std::string>>{{Dos("Привет, Велмора")}}));
    // Listening before the turn, thinking while the engine works and the pause runs, writing while
    // the reply comes out, and listening again once the turn is done.
    EXPECT_EQ(View.StatusLog, (std::vector<std::string>{Texts::Listening(), Texts::Thinking(), Texts::Writing(),
                                                        Texts::Listening()}));
    EXPECT_EQ(View.Input, "") << "the input line is emptied";
    EXPECT_EQ(Env.Clock.Now, 12'000) << "the reply comes out 2 s after the turn began";

    // Close is called twice; the log then ends in the reply record's pair plus one closing pair,
    // so the second call adds nothing.
    Cycle->Close();
    Cycle->Close();
    EXPECT_EQ(Env.Read("Chat.log").substr(Env.Read("Chat.log").size() - 4), CRLF + CRLF)
        << "one closing break, written once";
}

// The cases place the threshold: 0.5 and 0.99 let the system begin, 0.4999 and 0.0 leave it to the
// human. Each case builds its own environment, view and engine so that logs and counts do not mix.
TEST_F(TurnCycleTest, FirstActivationDrawsWhoBeginsAndHappensOnce) {
    struct TCase {
        double Draw;
        bool SystemBegins;
    };
    for (const TCase c : {TCase{0.5, true}, TCase{0.99, true}, TCase{0.4999, false}, TCase{0.0, false}}) {
        TUiTestEnv env;
        TFakeView view;
        TScriptedEngine engine;
        engine.Replies = {Dos("Здравствуй")};
        TTurnOptions options;
        options.Engine = engine.Make();
        TTurnCycle cycle(view, env.Store(), options);
        cycle.Create();
        TScriptedRandom random({c.Draw});
        // The second Activate must neither draw again nor add anything to the view, the log or the
        // engine's calls.
        cycle.Activate();
        cycle.Activate();
        EXPECT_FALSE(cycle.FirstActivationPending());
        EXPECT_EQ(view.Paragraphs[1].Text, c.SystemBegins ? Texts::SystemStarts : Texts::HumanStarts) << c.Draw;
        // A human start writes only the dialog's break pair; a system start writes the break and
        // then the reply record.
        EXPECT_EQ(env.Read("Chat.log"), c.SystemBegins ? CRLF + "  \x91: " + Dos("Здравствуй") + CRLF : CRLF);
        EXPECT_EQ(engine.Seen.size(), c.SystemBegins ? 1u : 0u);
        EXPECT_EQ(view.Status, Texts::Listening());
    }
}

// A second dialog in the same run: the history is cleared, the log gets a new break, and the view
// shows the new starting text with a gap before its first reply.
TEST_F(TurnCycleTest, NewDialogBreaksTheLogClearsTheHistoryAndShowsAGap) {
    Engine.Replies = {Dos("один"), Dos("два")};
    StartListening();
    Say("раз");
    // Two lines: the phrase and its reply.
    ASSERT_EQ(Cycle->Brain().Count(), 2);
    const std::string before = Env.Read("Chat.log");
    const std::size_t shown = View.Paragraphs.size();

    // The scripted engine's second reply answers here, appended to the log after a break pair that
    // separates it from the first dialog's records.
    Cycle->StartBySystem();
    EXPECT_EQ(Engine.Seen.back(), std::vector<std::string>{}) << "the system turn runs on an empty history";
    EXPECT_EQ(Env.Read("Chat.log"), before + CRLF + "  \x91: " + Dos("два") + CRLF);
    // The open paragraph at shown - 1 becomes the starting text, an empty gap follows at shown,
    // and the reply lands after it.
    EXPECT_EQ(View.Paragraphs[shown - 1], (TFakeParagraph{2, Texts::SystemStarts}));
    EXPECT_EQ(View.Paragraphs[shown], (TFakeParagraph{2, ""}));
    EXPECT_EQ(View.Paragraphs[shown + 1], (TFakeParagraph{1, Win("два")}));

    // A human-started dialog clears the history too; its break pair follows the last record's own
    // pair, and the check reads only the final two bytes.
    Cycle->StartByHuman();
    EXPECT_EQ(Cycle->Brain().Count(), 0);
    EXPECT_EQ(Env.Read("Chat.log").substr(Env.Read("Chat.log").size() - 2), CRLF);
}

// Empty or blank input, "bye" in any case with outer blanks, and a phrase holding "[exit]" in any
// case all end the conversation; only blank input adds no phrase paragraph, and "  BYE " is shown
// trimmed.
TEST_F(TurnCycleTest, ExitPhrasesEndTheConversationUnlogged) {
    struct TCase {
        const char* Typed;
        const char* Shown;  // nullptr: no paragraph for it
    };
    for (const TCase c : {TCase{"", nullptr}, TCase{" \t ", nullptr}, TCase{"bye", "bye"}, TCase{"  BYE ", "BYE"},
                          TCase{"ExIt", "ExIt"}, TCase{"please [Exit] now", "please [Exit] now"}}) {
        TUiTestEnv env;
        TFakeView view;
        TTurnOptions options;
        TScriptedEngine engine;
        options.Engine = engine.Make();
        TTurnCycle cycle(view, env.Store(), options);
        cycle.Create();
        TScriptedRandom human({0.1});
        cycle.Activate();
        const std::size_t before = view.Paragraphs.size();
        view.Input = c.Typed;
        cycle.Say();

        // Starts one before the old end because the typed phrase fills the open paragraph that was
        // last.
        std::vector<TFakeParagraph> added(view.Paragraphs.begin() + static_cast<long>(before) - 1, view.Paragraphs.end());
        std::vector<TFakeParagraph> expected;
        if (c.Shown) expected.push_back({0, c.Shown});
        expected.push_back({2, Texts::Disconnecting});
        expected.push_back({2, ""});
        EXPECT_EQ(added, expected) << '"' << c.Typed << '"';
        EXPECT_EQ(view.Terminations, 1);
        // Slept sums the pauses taken on the manual clock; no reply was produced, so the whole
        // 2000 ms is the parting pause.
        EXPECT_EQ(env.Clock.Slept, 2000) << "the parting pause";
        // The log holds only the break pair that Activate wrote.
        EXPECT_EQ(env.Read("Chat.log"), CRLF) << "an exit phrase is not logged";
        EXPECT_EQ(cycle.Brain().Count(), 0);
        EXPECT_TRUE(engine.Seen.empty());
    }
}

// Here the engine, not the person, answers "[exit]": unlike a human exit phrase it is shown as a
// reply at n - 3, logged and put on top of the history, before the disconnect notice at n - 2 and
// the last empty paragraph.
TEST_F(TurnCycleTest, ASystemExitReplyIsShownLoggedAndRememberedBeforeTheEnd) {
    Engine.Replies = {"[exit]"};
    StartListening();
    Say("пора");
    const std::size_t n = View.Paragraphs.size();
    EXPECT_EQ(View.Paragraphs[n - 3], (TFakeParagraph{1, "[exit]"}));
    EXPECT_EQ(View.Paragraphs[n - 2], (TFakeParagraph{2, Texts::Disconnecting}));
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: " + Dos("пора") + CRLF + "  \x91: [exit]" + CRLF);
    EXPECT_EQ(Cycle->Brain()[0], "[exit]");
    EXPECT_EQ(View.Terminations, 1);
    EXPECT_EQ(View.Status, Texts::Listening()) << "back to listening before control returns to the loop";
}

TEST_F(TurnCycleTest, TheEngineSeesOnlyTheFourNewestLines) {
    StartListening();
    // Each line is inserted at the front, so the history reads 6 down to 1, newest first.
    for (const char* line : {"1", "2", "3", "4", "5", "6"}) Cycle->Brain().Insert(0, line);
    // ReplyTurn hands the engine only the first four lines of the history, newest first, so 2 and
    // 1 are never seen.
    Cycle->ReplyTurn();
    EXPECT_EQ(Engine.Seen.back(), (std::vector<std::string>{"6", "5", "4", "3"}));
}

// The reply begins at the later of 2000 ms after the turn began and the end of the engine's own
// cost: 0, 300, 1999 and 2000 ms all give 2000, while 3000 ms gives 3000.
TEST_F(TurnCycleTest, TheReplyStartsTwoSecondsAfterTheTurnOrAtOnceWhenTheEngineIsSlow) {
    struct TCase {
        std::int64_t EngineMs, ReplyAt;
    };
    for (const TCase c : {TCase{0, 2000}, TCase{300, 2000}, TCase{1999, 2000}, TCase{2000, 2000}, TCase{3000, 3000}}) {
        TUiTestEnv env;
        TFakeView view;
        TScriptedEngine engine;
        engine.CostMs = c.EngineMs;
        engine.Replies = {"ok"};
        TTurnOptions options;
        options.Engine = engine.Make();
        TTurnCycle cycle(view, env.Store(), options);
        cycle.Create();
        TScriptedRandom human({0.1});
        cycle.Activate();
        // Kind changes recorded while the dialog opened are cleared, so the first change to kind 1
        // found belongs to this turn's reply.
        view.KindChanges.clear();
        view.Input = "hi";
        const std::int64_t start = env.Clock.Now;
        cycle.Say();
        // The output begins when the open paragraph becomes a system reply.
        std::int64_t outputAt = -1;
        for (const auto& [time, kind] : view.KindChanges)
            if (kind == 1) {
                // Both times are on the manual clock, so the difference is exact.
                outputAt = time - start;
                break;
            }
        EXPECT_EQ(outputAt, c.ReplyAt) << "engine " << c.EngineMs << " ms";
    }
}

// The window is closed from the pump hook, which runs while the cycle waits; from then on the
// thinking time, the typing and the parting pause are skipped, yet the reply, its record and the
// termination still happen.
TEST_F(TurnCycleTest, ATurnOfAClosedWindowEndsWithoutPausesAndLogsEverything) {
    // Regression: a window closed mid-reply left the program typing the rest,
    // unseen, before it could end.
    Engine.Replies = {"bye"};
    StartListening();
    // The terminal output method is set so the check covers the reply's output as well as the
    // pauses.
    Settings->SetReplyOutputMethod(omTerminal);
    View.OnPump = [&] { View.Closed = true; };  // closed while thinking
    const std::int64_t start = Env.Clock.Now;
    Say("hi");
    EXPECT_EQ(Env.Clock.Now, start) << "no thinking time, typing or parting pause";
    // The system's "bye" ends the conversation, so the reply is third from last, before the
    // disconnect notice and the final empty paragraph.
    EXPECT_EQ(View.Paragraphs[View.Paragraphs.size() - 3], (TFakeParagraph{1, "bye"}));
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: hi" + CRLF + "  \x91: bye" + CRLF);
    EXPECT_EQ(View.Terminations, 1);
    EXPECT_EQ(View.Status, Texts::Listening());
}

// TeachingOnStart 0 turns teaching on at Create, 1 turns it off, and 2 keeps the stored value;
// Create writes the result back to the settings before any turn runs.
TEST_F(TurnCycleTest, TeachingAtStartFollowsTheOption) {
    struct TCase {
        int OnStart;
        bool Stored, Expected;
    };
    for (const TCase c : {TCase{0, false, true}, TCase{0, true, true}, TCase{1, true, false}, TCase{1, false, false},
                          TCase{2, true, true}, TCase{2, false, false}}) {
        TUiTestEnv env;
        // Settings is reached globally here, so each case sets both values afresh before Create
        // reads them.
        Settings->SetTeaching(c.Stored);
        Settings->SetTeachingOnStart(c.OnStart);
        TFakeView view;
        TScriptedEngine engine;
        TTurnOptions options;
        options.Engine = engine.Make();
        TTurnCycle cycle(view, env.Store(), options);
        cycle.Create();
        EXPECT_EQ(Settings->GetTeaching(), c.Expected) << c.OnStart << " " << c.Stored;
        // 0.9 lets the system begin, so the engine runs once inside Activate and records the
        // teaching state it was given.
        TScriptedRandom system({0.9});
        cycle.Activate();
        EXPECT_EQ(engine.Teaching, std::vector<bool>{c.Expected}) << "the engine gets the stored state";
    }
}

// ToggleTeaching returns true when the switch is accepted and flips the stored setting; the next
// turn hands the engine the new value.
TEST_F(TurnCycleTest, TeachingSwitchFlipsTheStoredStateForTheNextTurn) {
    StartListening();
    const bool before = Settings->GetTeaching();
    EXPECT_TRUE(Cycle->ToggleTeaching());
    EXPECT_EQ(Settings->GetTeaching(), !before);
    Say("hi");
    EXPECT_EQ(Engine.Teaching.back(), !before);
}

// Before the first Activate every action is refused, whatever the status text says: even a text
// that reads like listening does not let a phrase, a new dialog, the teaching switch or an exit
// through.
TEST_F(TurnCycleTest, NothingActsWhileBusyOrBeforeTheFirstActivation) {
    Start();
    for (const std::string& status : {std::string(), Texts::Thinking(), Texts::Writing(), Win(" Слушаю")}) {
        View.Status = status;
        View.Input = "hi";
        // A copy of the paragraphs, compared after the actions to show the view is untouched.
        const auto paragraphs = View.Paragraphs;
        const bool teaching = Settings->GetTeaching();
        Cycle->Say();
        Cycle->StartBySystem();
        Cycle->StartByHuman();
        EXPECT_FALSE(Cycle->ToggleTeaching());
        // Exit is refused as well: no termination is counted.
        Cycle->Exit();
        EXPECT_EQ(View.Paragraphs, paragraphs);
        EXPECT_EQ(View.Input, "hi") << "typed text stays for the next turn";
        EXPECT_EQ(Settings->GetTeaching(), teaching);
        EXPECT_EQ(View.Terminations, 0);
        EXPECT_EQ(Env.Read("Chat.log"), "");
        EXPECT_TRUE(Engine.Seen.empty());
    }
}

// Actions taken from inside the turn, each time the window handles messages, must all be refused,
// and the text they leave in the input line becomes the next phrase.
TEST_F(TurnCycleTest, InputDuringATurnIsIgnoredAndKeptForTheNextTurn) {
    Engine.Replies = {"first", "second"};
    StartListening();
    // The person acts whenever the window handles messages, from the human
    // phrase's own paragraph to the last typed character.
    int attempts = 0;
    // Every pump retypes the input and tries each action; the turn already under way must be the
    // only one that reaches the engine.
    View.OnPump = [&] {
        ++attempts;
        View.Input = "typed meanwhile";
        Cycle->Say();
        Cycle->StartBySystem();
        Cycle->StartByHuman();
        Cycle->ToggleTeaching();
    };
    const bool teaching = Settings->GetTeaching();
    Say("hi");
    View.OnPump = nullptr;
    // More than two pumps shows the hook ran at several points of the turn, not only once.
    EXPECT_GT(attempts, 2);
    EXPECT_EQ(Engine.Seen.size(), 1u);
    EXPECT_EQ(Settings->GetTeaching(), teaching);
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: hi" + CRLF + "  \x91: first" + CRLF);
    EXPECT_EQ(View.Input, "typed meanwhile");
    // Once the turn is over, Say takes the text typed meanwhile as the next phrase.
    Cycle->Say();
    EXPECT_EQ(Engine.Seen.back()[0], "typed meanwhile");
}

// With a live view the engine's call runs aside and the thinking pause is split into slices with a
// pump after each, so typed keys show at once; Enter pressed meanwhile still sends nothing.
TEST_F(TurnCycleTest, ALiveViewStaysLiveWhileItThinksAndSendsOnlyAfterTheReply) {
    // Regression: keys typed while the program thought showed only after the
    // reply, and the window did not paint meanwhile.
    Engine.Replies = {"first", "second"};
    Engine.CostMs = 300;
    View.Live = true;
    StartListening();
    std::vector<std::int64_t> pumpedAt;
    int asideSays = 0;
    // Runs when the engine's call is set aside; the cycle must already be busy then, so a Say from
    // a pump cannot start a second turn.
    View.OnAside = [&] {
        ++asideSays;
        EXPECT_TRUE(Cycle->IsBusy());
    };
    View.OnPump = [&] {
        pumpedAt.push_back(Env.Clock.Now);
        View.Input = "typed meanwhile";
        Cycle->Say();  // Enter while busy: nothing is sent
    };
    const std::int64_t start = Env.Clock.Now;
    Say("hi");
    View.OnPump = nullptr;
    EXPECT_EQ(View.AsideRuns, 1) << "the engine's call is set aside";
    EXPECT_EQ(asideSays, 1);
    EXPECT_EQ(Engine.Seen.size(), 1u);
    // The thinking time after the engine's 300 ms is handled in slices: a
    // key typed meanwhile shows within one.
    for (std::int64_t t = start + 300 + TDialogColumn::kPauseSliceMs; t <= start + 2000; t += TDialogColumn::kPauseSliceMs)
        EXPECT_NE(std::find(pumpedAt.begin(), pumpedAt.end(), t), pumpedAt.end()) << "no pump at " << t - start;
    EXPECT_EQ(View.Input, "typed meanwhile");
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: hi" + CRLF + "  \x91: first" + CRLF);
    Cycle->Say();
    EXPECT_EQ(Engine.Seen.back()[0], "typed meanwhile");
}

// The pump hook calls Say while the input is already empty; the cycle must treat that as a refused
// action during the turn, not as an empty exit phrase.
TEST_F(TurnCycleTest, AHeldDownEnterDoesNotEndTheConversation) {
    // The repeated Enter arrives while the first phrase is being shown, when
    // the input line is already empty: an empty phrase would mean goodbye.
    Engine.Replies = {"first"};
    StartListening();
    // A repeated Enter with nothing typed, as a key held down would give.
    View.OnPump = [&] { Cycle->Say(); };
    Say("hi");
    View.OnPump = nullptr;
    EXPECT_EQ(View.Terminations, 0);
    EXPECT_EQ(View.Paragraphs[View.Paragraphs.size() - 2], (TFakeParagraph{1, "first"}));
}

// StartByHuman pumps while it clears the history and opens the new dialog; a phrase sent then must
// reach neither the engine nor the history, and its text stays in the input.
TEST_F(TurnCycleTest, ANewDialogIsNotInterruptedByAPhrase) {
    Engine.Replies = {"first"};
    StartListening();
    View.OnPump = [&] {
        View.Input = "early";
        Cycle->Say();
    };
    Cycle->StartByHuman();
    View.OnPump = nullptr;
    EXPECT_TRUE(Engine.Seen.empty());
    EXPECT_EQ(Cycle->Brain().Count(), 0);
    EXPECT_EQ(View.Input, "early");
}

// The running-line method costs 30 ms per character on the manual clock, so the four-character
// reply "abcd" adds 120 ms to the 2000 ms of thinking; after a switch to omSimple the next reply
// adds nothing.
TEST_F(TurnCycleTest, TheOutputMethodIsReadOncePerReply) {
    Engine.Replies = {"abcd", "abcd"};
    StartListening();
    Settings->SetReplyOutputMethod(omRunningLine);
    const std::int64_t t0 = Env.Clock.Now;
    Say("x");
    EXPECT_EQ(Env.Clock.Now - t0, 2000 + 4 * 30);
    // Changed between turns, the method applies from the next reply.
    Settings->SetReplyOutputMethod(omSimple);
    const std::int64_t t1 = Env.Clock.Now;
    Say("y");
    EXPECT_EQ(Env.Clock.Now - t1, 2000);
}

// With zero thinking and parting pauses and no animation, two whole turns, the second ending the
// conversation with the reply "bye", sleep 0 ms in total.
TEST_F(TurnCycleTest, WithoutAnimationThereIsNoWaitAtAll) {
    Engine.Replies = {"abcd", "bye"};
    TTurnOptions options;
    options.ThinkingMs = 0;
    options.PartingPauseMs = 0;
    options.Animate = false;
    Start(options);
    Settings->SetReplyOutputMethod(omTerminal);
    TScriptedRandom human({0.1});
    Cycle->Activate();
    Say("x");
    Say("y");
    EXPECT_EQ(Env.Clock.Slept, 0);
    EXPECT_EQ(View.Terminations, 1);
}

// The notices (kind 2) shown after paragraph from, in order.
std::vector<std::string> NoticesFrom(const TFakeView& view, std::size_t from) {
    std::vector<std::string> notices;
    // A notice is a kind 2 paragraph starting with "[* "; the banner, the two starting texts and
    // the disconnect text are kind 2 as well and are excluded by value, and empty paragraphs fail
    // the prefix check.
    for (std::size_t i = from; i < view.Paragraphs.size(); ++i)
        if (view.Paragraphs[i].Kind == 2 && view.Paragraphs[i].Text.rfind("[* ", 0) == 0 &&
            view.Paragraphs[i].Text != Texts::Banner() && view.Paragraphs[i].Text != Texts::HumanStarts &&
            view.Paragraphs[i].Text != Texts::SystemStarts && view.Paragraphs[i].Text != Texts::Disconnecting)
            notices.push_back(view.Paragraphs[i].Text);
    return notices;
}

// How many system replies (kind 1) the view shows.
int RepliesShown(const TFakeView& view) {
    int n = 0;
    // The comparison adds 1 for each reply paragraph and 0 for the rest.
    for (const auto& p : view.Paragraphs) n += p.Kind == 1;
    return n;
}

// A log or user memory that cannot be written, made in one of the ways a
// person meets it. Some need a user the file permissions hold for.
struct TUnwritable {
    // The row's label, added to failure messages so a failing row can be told apart.
    const char* What;
    const char* Reason;  // the person's wording of the system's reason (UTF-8)
    // Makes the file unwritable; what it returns keeps it so until it goes.
    std::function<std::shared_ptr<void>(TUiTestEnv&, TScopedFileFaults&, const std::string&)> Make;
    // Set where the file is kept unwritable by permission bits alone, which a root user passes;
    // such rows are skipped when RunningAsRoot.
    bool NeedsNonRoot = false;
    // The user-memory cases skip such rows, since an unreadable user memory takes the path of its
    // own case.
    bool BlocksReading = false;  // the file cannot be read either
};

// Rows differ by platform; each Make gets the environment, the fault injector and a bare file
// name, and returns nullptr unless something must stay alive to keep the file unwritable.
std::vector<TUnwritable> UnwritableFiles() {
    using TEnv = TUiTestEnv;
    using TFaults = TScopedFileFaults;
    return {
        {"a folder", "это папка, а не файл",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // Block occupies the name so that no file can be written there; the row's reason
             // names a folder.
             env.Block(name);
             return nullptr;
         }},
#ifdef _WIN32
        {"a file another program holds without sharing", "файл занят",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // The held file keeps its handle open for as long as the returned pointer lives.
             return std::make_shared<THeldFile>(env.Path(name));
         },
         false, true},
#else
        {"a named pipe without reader", "у канала нет читателя",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // The pipe sits where the file would be; mkfifo must succeed for the row to mean
             // anything.
             EXPECT_EQ(::mkfifo(env.Path(name).c_str(), 0644), 0);
             return nullptr;
         }},
        {"a link to /dev/full", "на диске нет места",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // /dev/full fails every write with ENOSPC, so this row shares its reason with the
             // injected full disk.
             std::filesystem::create_symlink("/dev/full", env.Path(name));
             return nullptr;
         }},
        {"a dangling link", "нет такого файла или папки",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // The link points into a folder that does not exist, so nothing can be created
             // through it.
             std::filesystem::create_symlink(env.Path("gone/" + name), env.Path(name));
             return nullptr;
         }},
#endif
        {"a full disk", "на диске нет места",
         [](TEnv&, TFaults& faults, const std::string& name) -> std::shared_ptr<void> {
             // The fault makes writes to this name fail with ENOSPC for as long as the fault
             // object lives, with the real disk untouched.
             faults.Fail(TFileCall::Write, name, ENOSPC);
             return nullptr;
         }},
        {"a read-only file", "отказано в доступе",
         [](TEnv& env, TFaults&, const std::string& name) -> std::shared_ptr<void> {
             // An empty file is written first so that MakeReadOnly has something to mark.
             env.Write(name, "");
             MakeReadOnly(env.Path(name));
             return nullptr;
         },
         true},
    };
}

// Each row breaks Chat.log a different way; in all of them both phrases get replies, the cycle
// stays listening, logging is marked suspended and exactly one notice names the path and the
// reason.
TEST_F(TurnCycleTest, AnUnwritableLogIsSaidOnceAndEveryPhraseStillGetsItsReply) {
    // Regression: the failed log write ended every turn before its reply,
    // and with the log unwritable at start no dialog began at all.
    for (const TUnwritable& u : UnwritableFiles()) {
        if (u.NeedsNonRoot && RunningAsRoot()) continue;
        TConversation c;
        TScopedFileFaults faults;
        // keep must live for the whole case, as some rows hold the file only while their object
        // exists.
        const auto keep = u.Make(c.Env, faults, "Chat.log");
        c.Engine.Replies = {"one", "two"};
        TTurnCycle& cycle = c.Open();
        c.Say("hi");
        c.Say("again");
        cycle.Close();
        const TUiTestEnv& env = c.Env;
        const TFakeView& view = c.View;
        EXPECT_EQ(RepliesShown(view), 2) << u.What;
        EXPECT_EQ(view.Status, Texts::Listening()) << u.What;
        // The first failed write, the break pair of the opening dialog, already suspends logging,
        // which is why the notice comes before the starting text.
        EXPECT_TRUE(cycle.LoggingSuspended()) << u.What;
        EXPECT_EQ(NoticesFrom(view, 0), std::vector<std::string>{Texts::LogSuspended(env.Path("Chat.log"), Win(u.Reason))})
            << u.What;
        EXPECT_EQ(view.Paragraphs[2].Text, Texts::HumanStarts) << "the dialog begins, after the notice";
    }
}

// The real engine writes the taught block to User.mem; when that fails the reply still comes,
// teaching is switched off for this run only, and the teaching control is redrawn once.
TEST_F(TurnCycleTest, AUserMemoryThatRefusesTheBlockGivesTheReplyAndSuspendsTeachingOnce) {
    // Regression: every phrase printed only "Cannot open file User.mem" and
    // no reply came.
    for (const TUnwritable& u : UnwritableFiles()) {
        if (u.NeedsNonRoot && RunningAsRoot()) continue;
        // A user memory that cannot be read either is left out of the
        // replies instead (the next test).
        if (u.BlocksReading) continue;
        TConversation c;
        // One exchange in the Dos form, so the real engine answers the phrase "привет" with the
        // second line.
        c.Env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
        TScopedFileFaults faults;
        const auto keep = u.Make(c.Env, faults, "User.mem");
        // 0 turns teaching on at Create, so the first turn tries to write User.mem.
        Settings->SetTeachingOnStart(0);
        TTurnCycle& cycle = c.Open(false);  // the real engine
        // The phrase fills paragraph from - 1, so the notice lands at from and the reply right
        // after it.
        const std::size_t from = c.View.Paragraphs.size();
        c.Say(Win("привет"));
        c.Say(Win("привет"));
        const TUiTestEnv& env = c.Env;
        const TFakeView& view = c.View;
        EXPECT_EQ(RepliesShown(view), 2) << u.What;
        EXPECT_EQ(view.Paragraphs[from + 1], (TFakeParagraph{1, Win("и тебе привет")})) << "after the notice: " << u.What;
        EXPECT_EQ(NoticesFrom(view, 0),
                  std::vector<std::string>{Texts::TeachingSuspended(env.Path("User.mem"), Win(u.Reason))})
            << u.What;
        EXPECT_FALSE(cycle.TeachingActive()) << u.What;
        EXPECT_TRUE(Settings->GetTeaching()) << "the stored option stays: " << u.What;
        EXPECT_EQ(view.TeachingRedraws, 1) << u.What;
        // The reply still reached the log while teaching failed.
        EXPECT_NE(env.Read("Chat.log").find(Dos("и тебе привет")), std::string::npos) << u.What;
    }
}

// While the fault is active the replies come from Chat.mem alone, one notice is shown, and
// User.mem is neither changed nor taught; once it reads again, the next turn appends one block.
TEST_F(TurnCycleTest, AUserMemoryThatCannotBeReadIsLeftOutOfTheRepliesSaidOnceAndKeptWhole) {
    // Regression: a user memory that another program held without sharing
    // answered every phrase with "Cannot open file User.mem" and no reply.
    struct TUnreadable {
        const char* What;
        const char* Reason;  // the person's wording of the system's reason (UTF-8)
        std::function<std::shared_ptr<void>(TUiTestEnv&, TScopedFileFaults&)> Make;
        bool NeedsNonRoot = false;
    };
    const std::vector<TUnreadable> rows = {
        {"held by another program without sharing", "файл занят",
         [](TUiTestEnv&, TScopedFileFaults& faults) -> std::shared_ptr<void> {
             faults.Fail(TFileCall::Open, "User.mem", EBUSY);
             return nullptr;
         }},
        {"a disk that fails in the middle of the file", "ошибка ввода-вывода",
         [](TUiTestEnv&, TScopedFileFaults& faults) -> std::shared_ptr<void> {
             faults.Fail(TFileCall::Read, "User.mem", EIO);
             return nullptr;
         }},
#ifdef _WIN32
        {"a file another program really holds without sharing", "файл занят",
         [](TUiTestEnv& env, TScopedFileFaults&) -> std::shared_ptr<void> {
             return std::make_shared<THeldFile>(env.Path("User.mem"));
         }},
#else
        {"no permission to read", "отказано в доступе",
         [](TUiTestEnv& env, TScopedFileFaults&) -> std::shared_ptr<void> {
             namespace fs = std::filesystem;
             const std::string path = env.Path("User.mem");
             // Every permission is removed; the deleter of the returned pointer gives the owner
             // read and write back, so the checks below can read the file.
             fs::permissions(path, fs::perms::none);
             return std::shared_ptr<void>(nullptr, [path](void*) {
                 fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
             });
         },
         true},
#endif
    };
    const std::string learned = Dos("привет") + CRLF + Dos("из выученного") + CRLF;
    for (const TUnreadable& u : rows) {
        if (u.NeedsNonRoot && RunningAsRoot()) continue;
        TConversation c;
        const TUiTestEnv& env = c.Env;
        const TFakeView& view = c.View;
        c.Env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
        c.Env.Write("User.mem", learned);
        Settings->SetTeachingOnStart(0);
        TTurnCycle& cycle = c.Open(false);  // the real engine
        const std::size_t from = view.Paragraphs.size();
        {
            TScopedFileFaults faults;
            const auto keep = u.Make(c.Env, faults);
            c.Say(Win("привет"));
            // Said already, the system memory's answer is now the weaker
            // one: only a user memory left out gives it again.
            c.Say(Win("Привет"));
        }
        EXPECT_EQ(NoticesFrom(view, from),
                  std::vector<std::string>{Texts::UserMemoryUnread(env.Path("User.mem"), Win(u.Reason))})
            << u.What;
        EXPECT_EQ(view.Paragraphs[from + 1], (TFakeParagraph{1, Win("и тебе привет")})) << "after the notice: " << u.What;
        std::vector<std::string> replies;
        for (const TFakeParagraph& p : view.Paragraphs)
            if (p.Kind == 1) replies.push_back(p.Text);
        // Two replies, both the same line of Chat.mem.
        EXPECT_EQ(replies, std::vector<std::string>(2, Win("и тебе привет"))) << u.What;
        EXPECT_EQ(env.Read("User.mem"), learned) << "nothing taught, nothing lost: " << u.What;
        EXPECT_TRUE(cycle.TeachingActive()) << u.What;
        EXPECT_EQ(view.TeachingRedraws, 0) << u.What;

        // Readable again: the conversation went on, and the next turn teaches
        // the exchanges that happened.
        c.Say(Win("ещё раз"));
        EXPECT_EQ(RepliesShown(view), 3) << u.What;
        EXPECT_EQ(NoticesFrom(view, from).size(), 1u) << u.What;
        // The block is the newest four history lines, oldest first: the reply to "привет",
        // "Привет", its reply and the new phrase "ещё раз"; the first "привет" has dropped out of
        // the four.
        EXPECT_EQ(env.Read("User.mem"), learned + CRLF + CRLF + Dos("и тебе привет") + CRLF + Dos("Привет") + CRLF +
                                            Dos("и тебе привет") + CRLF + Dos("ещё раз") + CRLF)
            << u.What;
    }
}

// Each case makes the system memory fail with EIO on open or on read; two phrases then throw
// EFileError out of Say, and after RecoverFromError neither User.mem nor the history keeps a trace
// of them.
TEST_F(TurnCycleTest, AFailedTurnTeachesNothingAndLeavesNoUnansweredPhrase) {
    // Regression: the block was taught before the memories were read and the
    // phrase stayed in the history, so failed turns taught human lines only,
    // and a later block held four of the person's phrases in a row.
    struct TCase {
        const char* What;
        TFileCall Call;
        const char* File;
    };
    for (const TCase c : {TCase{"system memory unopenable", TFileCall::Open, "Chat.mem"},
                          TCase{"system memory unreadable", TFileCall::Read, "Chat.mem"}}) {
        TConversation conversation;
        TUiTestEnv& env = conversation.Env;
        TFakeView& view = conversation.View;
        env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
        env.Write("User.mem", Dos("старое") + CRLF);
        Settings->SetTeachingOnStart(0);
        TTurnCycle& cycle = conversation.Open(false);
        conversation.Say(Win("привет"));
        // The bytes and history after one good turn are the baseline the failed turns must not
        // move.
        const std::string taught = env.Read("User.mem");
        const std::vector<std::string> history = cycle.Brain().Lines();
        {
            TScopedFileFaults faults;
            faults.Fail(c.Call, c.File, EIO);
            for (const char* phrase : {"потерянная фраза", "ещё одна"}) {
                view.Input = Win(phrase);
                EXPECT_THROW(cycle.Say(), EFileError) << c.What;
                // Called after each throw so that the next Say is accepted again, as the second
                // phrase's own throw shows.
                cycle.RecoverFromError();
            }
        }
        EXPECT_EQ(env.Read("User.mem"), taught) << c.What;
        EXPECT_EQ(cycle.Brain().Lines(), history) << c.What;

        view.Input = Win("снова");
        cycle.Say();
        // The next block holds three lines, oldest first: the first phrase, its reply and "снова";
        // the two lost phrases appear nowhere.
        EXPECT_EQ(env.Read("User.mem"), taught + CRLF + CRLF + Dos("привет") + CRLF + Dos("и тебе привет") + CRLF +
                                            Dos("снова") + CRLF)
            << c.What << ": the block holds the exchanges that happened";
    }
}

// At most MaxPhraseBytes bytes are kept: exactly the limit stays whole with no notice, one byte
// more is dropped with a notice, and limit - 1 letters plus "  tail" is cut to the limit, which
// ends in a space that trimming then removes.
TEST_F(TurnCycleTest, APhraseLongerThanTheLimitIsCutOnceBeforeItIsShownLoggedOrKept) {
    // Regression: a pasted 10 MB phrase went whole into the history, the log
    // and the memory, and one reply took tens of seconds and gigabytes.
    struct TCase {
        std::string Typed, Kept;
        bool Cut;
    };
    const std::string limit(MaxPhraseBytes, '\xE0');
    for (const TCase& c : {TCase{limit, limit, false}, TCase{limit + "\xE1", limit, true},
                           TCase{std::string(MaxPhraseBytes - 1, 'a') + "  tail", std::string(MaxPhraseBytes - 1, 'a'), true},
                           TCase{std::string(10'000'000, '\xE2'), std::string(MaxPhraseBytes, '\xE2'), true}}) {
        TConversation conversation;
        const TUiTestEnv& env = conversation.Env;
        const TFakeView& view = conversation.View;
        conversation.Engine.Replies = {"ok"};
        conversation.Open();
        // from is the open paragraph the phrase fills, so the expected list starts with the phrase
        // itself.
        const std::size_t from = view.Paragraphs.size() - 1;
        conversation.Say(c.Typed);
        const TScriptedEngine& engine = conversation.Engine;
        std::vector<TFakeParagraph> expected{{0, c.Kept}};
        // The cut notice sits between the phrase and its reply, and only when bytes were dropped.
        if (c.Cut) expected.push_back({2, Texts::PhraseCut(MaxPhraseBytes)});
        expected.push_back({1, "ok"});
        expected.push_back({2, ""});
        EXPECT_EQ(std::vector<TFakeParagraph>(view.Paragraphs.begin() + static_cast<long>(from), view.Paragraphs.end()),
                  expected)
            << c.Typed.size();
        // The engine and the log get the cut phrase through WinToDos, never the pasted whole.
        EXPECT_EQ(engine.Seen.at(0), std::vector<std::string>{WinToDos(c.Kept)});
        EXPECT_EQ(env.Read("Chat.log"), CRLF + "  \x97: " + WinToDos(c.Kept) + CRLF + "  \x91: ok" + CRLF);
    }
}

// The scripted reply mixes a Latin p and H into Cyrillic words; the view, the log and the history
// show those words in Cyrillic letters, while the all-Latin "PHP" and "Hp." stay as they are.
TEST_F(TurnCycleTest, RepliesShowLogAndKeepTheLatinLookAlikesAsCyrillicLetters) {
    // Regression: replies came from normalized memory lines and showed
    // "Пpивет" with a Latin p, which no search for "привет" finds.
    Engine.Replies = {Dos("П") + "p" + Dos("ивет, ") + "H" + Dos("ина! ") + "PHP, Hp."};
    StartListening();
    Say("hi");
    const std::string expected = Win("Привет, Нина! PHP, Hp.");
    EXPECT_EQ(View.Paragraphs[View.Paragraphs.size() - 2], (TFakeParagraph{1, expected}));
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: hi" + CRLF + "  \x91: " + WinToDos(expected) + CRLF);
    EXPECT_EQ(Cycle->Brain()[0], WinToDos(expected));
}

// The engine throws bad_alloc on its first two calls: the first failure yields the OutOfMemory
// report, the second an empty report and one notice in the dialog, and the third phrase gets "ok".
TEST_F(TurnCycleTest, OutOfMemoryIsSaidInPlainRussianOnceAndTheConversationGoesOn) {
    // Regression: every turn under memory pressure printed "std::bad_alloc".
    int failures = 2;
    TTurnOptions options;
    // The engine is a callable that fills reply; this one throws before filling it on the first
    // two calls.
    options.Engine = [&](TBrain&, bool, std::string& reply) {
        if (failures-- > 0) throw std::bad_alloc();
        reply = "ok";
    };
    Cycle = std::make_unique<TTurnCycle>(View, Env.Store(), options);
    Cycle->Create();
    TScriptedRandom human({0.1});
    Cycle->Activate();
    std::vector<std::string> reports;
    for (const char* phrase : {"one", "two", "three"}) {
        View.Input = phrase;
        try {
            Cycle->Say();
        } catch (...) {
            // FailureNotice turns the exception into the text to report, and gives an empty text
            // for a repeat of the failure reported before.
            reports.push_back(Cycle->FailureNotice(std::current_exception()));
            Cycle->RecoverFromError();
        }
    }
    EXPECT_EQ(reports, (std::vector<std::string>{Texts::OutOfMemory(), ""}));
    EXPECT_EQ(NoticesFrom(View, 0), std::vector<std::string>{Texts::SameErrorAgain()})
        << "the repeat is told in the dialog, not as a second report";
    // Only the third exchange is kept: the phrases of the failed turns leave the history.
    EXPECT_EQ(Cycle->Brain().Lines(), (std::vector<std::string>{"ok", "three"}));
    EXPECT_EQ(View.Status, Texts::Listening());
}

// Regression: a failure that came back said "[* Ответа нет: снова та же
// ошибка, что и раньше. *]" whatever it cut short: also after a turn whose
// reply had come out, and for a refused switch (a read-only settings file),
// which then went unanswered the second time.
TEST_F(TurnCycleTest, AFailureThatComesBackSaysNoReplyOnlyWhenATurnLostItsReply) {
    // BeforeTheReply throws from the engine, AfterTheReply from the view once the reply is out,
    // and OutsideATurn before Say runs, as a switch's handler would.
    enum class TWhere { BeforeTheReply, AfterTheReply, OutsideATurn };
    for (const TWhere where : {TWhere::BeforeTheReply, TWhere::AfterTheReply, TWhere::OutsideATurn}) {
        SCOPED_TRACE(static_cast<int>(where));
        TFakeView view;
        // One exception object is reused, so each case's two failures are the same failure.
        const std::exception_ptr refused = std::make_exception_ptr(EFOpenError("Chat.mem", EACCES));
        TTurnOptions options;
        options.Engine = [&](TBrain&, bool, std::string& reply) {
            if (where == TWhere::BeforeTheReply) std::rethrow_exception(refused);
            reply = "ok";
        };
        if (where == TWhere::AfterTheReply) view.OnReplyOut = [&] { std::rethrow_exception(refused); };
        TTurnCycle cycle(view, Env.Store(), options);
        cycle.Create();
        TScriptedRandom human({0.1});
        cycle.Activate();
        const std::size_t before = view.Paragraphs.size() - 1;  // the first phrase fills the empty paragraph
        std::vector<std::string> reports;
        for (const char* phrase : {"one", "two"}) {
            try {
                if (where == TWhere::OutsideATurn) std::rethrow_exception(refused);  // a switch's handler
                view.Input = phrase;
                cycle.Say();
            } catch (...) {
                reports.push_back(cycle.FailureNotice(std::current_exception()));
                cycle.RecoverFromError();
            }
        }
        const std::string text = Texts::FileFailed(Env.Path("Chat.mem"), Win("отказано в доступе"));
        std::vector<std::string> shown;
        for (std::size_t i = before; i < view.Paragraphs.size(); ++i)
            if (!view.Paragraphs[i].Text.empty()) shown.push_back(view.Paragraphs[i].Text);
        // Before the reply, the repeat is silent as a report but the dialog says SameErrorAgain;
        // after the reply, the repeat is silent and the dialog adds nothing, since every phrase
        // got "ok"; outside a turn, both reports carry the full text and the dialog shows nothing.
        switch (where) {
        case TWhere::BeforeTheReply:
            EXPECT_EQ(reports, (std::vector<std::string>{text, ""}));
            EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", Texts::SameErrorAgain()}));
            break;
        case TWhere::AfterTheReply:
            EXPECT_EQ(reports, (std::vector<std::string>{text, ""})) << "told once";
            EXPECT_EQ(shown, (std::vector<std::string>{"one", "ok", "two", "ok"})) << "no word of a missing reply";
            break;
        case TWhere::OutsideATurn:
            EXPECT_EQ(reports, (std::vector<std::string>{text, text})) << "asked again, told again";
            EXPECT_TRUE(shown.empty());
            break;
        }
        EXPECT_EQ(view.Status, Texts::Listening());
    }
}

// File errors name the path as Env.Path gives it, with "sub/../" folded away, and the errno's
// reason in Russian; other exceptions pass their what() text into UnexpectedError, and the
// settings write error keeps its own English text.
TEST_F(TurnCycleTest, FailureNoticesNameTheFileAndTheReasonInRussian) {
    StartListening();
    struct TCase {
        std::exception_ptr Error;
        std::string Text;
    };
    for (const TCase& c :
         {TCase{std::make_exception_ptr(EFOpenError("Chat.mem", EACCES)),
                Texts::FileFailed(Env.Path("Chat.mem"), Win("отказано в доступе"))},
          TCase{std::make_exception_ptr(EFReadError("sub/../User.mem", EIO)),
                Texts::FileFailed(Env.Path("User.mem"), Win("ошибка ввода-вывода"))},
          TCase{std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
                Texts::UnexpectedError("vector::_M_range_check")},
          TCase{std::make_exception_ptr(EIniWriteError("/x/velmora.ini")), "Unable to write to /x/velmora.ini"}})
        EXPECT_EQ(Cycle->FailureNotice(c.Error), c.Text);
}

// User.mem ends without its closing pair and the log record stops mid-word; Create reports each
// once, User.mem first, and later writes keep those bytes unchanged at the front of the files.
TEST_F(TurnCycleTest, AFileFoundWithoutALineEndAtStartIsReportedOnceAndKeptAsItIs) {
    // Regression: a torn last record (or a hand edit) went unnoticed, and the
    // next block or record was glued to it.
    const std::string user = Dos("старое") + CRLF + Dos("обрыв"), log = CRLF + "  \x97: " + Dos("обры");
    Env.Write("User.mem", user);
    Env.Write("Chat.log", log);
    Settings->SetTeachingOnStart(0);
    Cycle = std::make_unique<TTurnCycle>(View, Env.Store(), TTurnOptions{});
    Cycle->Create();
    EXPECT_EQ(NoticesFrom(View, 0),
              (std::vector<std::string>{Texts::TornFile(Env.Path("User.mem")), Texts::TornFile(Env.Path("Chat.log"))}));
    TScriptedRandom human({0.1});
    Cycle->Activate();
    Say("привет");
    EXPECT_EQ(Env.Read("User.mem").substr(0, user.size()), user);
    EXPECT_EQ(Env.Read("Chat.log").substr(0, log.size()), log);
    // Still two notices after a turn: the torn files are not reported again.
    EXPECT_EQ(NoticesFrom(View, 0).size(), 2u);
}

// Every run of CR and LF, in any order, becomes one space and the outer blanks are trimmed, so the
// pasted five lines become one phrase; with no Chat.mem written, the real engine answers "?".
TEST_F(TurnCycleTest, APastedPhraseWithLineBreaksStaysOneLineInTheLogAndTheMemory) {
    // A line break inside a phrase would start a record of the log without
    // its head, and split the taught block of the user memory.
    Settings->SetTeachingOnStart(0);
    Cycle = std::make_unique<TTurnCycle>(View, Env.Store(), TTurnOptions{});  // the real engine
    Cycle->Create();
    TScriptedRandom human({0.1});
    Cycle->Activate();
    View.Input = Win(" первая строка\r\nвторая\n\n\rтретья\rчетвёртая\n");
    Cycle->Say();
    const std::string phrase = Win("первая строка вторая третья четвёртая");
    EXPECT_EQ(View.Paragraphs[3], (TFakeParagraph{0, phrase}));
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + "  \x97: " + WinToDos(phrase) + CRLF + "  \x91: ?" + CRLF);
    // User.mem did not exist; the block holds only the phrase, since the history held nothing
    // before it.
    EXPECT_EQ(Env.Read("User.mem"), CRLF + CRLF + WinToDos(phrase) + CRLF);
    // Index 0 is the reply "?", index 1 the joined phrase.
    EXPECT_EQ(Cycle->Brain()[1], WinToDos(phrase));
}

TEST(TrimPhraseTest, TrimsBytesUpToSpaceOnly) {
    // Every byte at or below the space is blank at either end, control bytes included; the inner
    // space stays.
    EXPECT_EQ(TrimPhrase(" \t\r\n x y \x01\x1F "), "x y");
    EXPECT_EQ(TrimPhrase("\xA0\xFF"), "\xA0\xFF") << "bytes above 127 are letters, not blanks";
    EXPECT_EQ(TrimPhrase("   "), "");
}

// Regression: ESC and BEL typed in a phrase were stored, and printing the
// memory or the log then changed the terminal's title and colours.
TEST(PreparePhraseTest, ATypedPhraseKeepsNoControlCharacters) {
    // ESC, BEL and DEL are dropped and the bytes after them kept, so the escape sequences lose
    // only their control bytes; the tab and the line break each become a space, and the trailing
    // blank is trimmed.
    EXPECT_EQ(PreparePhrase("\x1B]0;title\x07 hi\x1B[31m red\tword\x7F\r\nnext "), "]0;title hi[31m red word next");
    // A phrase of control bytes alone becomes empty.
    EXPECT_EQ(PreparePhrase("\x01\x02"), "");
}

TEST(JoinLinesTest, EveryRunOfLineBreaksBecomesOneSpace) {
    EXPECT_EQ(JoinLines("a\r\nb\nc\rd"), "a b c d");
    EXPECT_EQ(JoinLines("a\n\r\n\r\rb"), "a b");
    // Regression: a NUL typed or piped in was taught and hid the rest of User.mem.
    EXPECT_EQ(JoinLines(std::string("a\0b\n\0\nc", 8)), "ab c");
    // Only CR, LF and NUL are touched: a tab stays, and breaks at either end become spaces rather
    // than being trimmed.
    EXPECT_EQ(JoinLines("\r\na\tb\n"), " a\tb ") << "other control characters stay";
    EXPECT_EQ(JoinLines(""), "");
}
// Full paths in Files replace the bare names; the user memory need not exist yet, and Chat.log in
// the folder stays empty.
TEST_F(TurnCycleTest, TheFilesNamedInTheOptionsAreTheOnesUsed) {
    Env.Write("sys.mem", "");
    TTurnOptions options;
    options.Files.SystemMemory = Env.Path("sys.mem");
    options.Files.UserMemory = Env.Path("learned.mem");
    options.Files.Log = Env.Path("talk.log");
    Engine.Replies = {Dos("Да.")};
    Start(std::move(options));
    EXPECT_EQ(Cycle->Brain().SystemMemoryFile, Env.Path("sys.mem"));
    EXPECT_EQ(Cycle->Brain().UserMemoryFile, Env.Path("learned.mem"));
    TScriptedRandom human({0.25});
    Cycle->Activate();
    Say("Привет");
    EXPECT_EQ(Env.Read("talk.log"), CRLF + "  \x97: " + Dos("Привет") + CRLF + "  \x91: " + Dos("Да.") + CRLF);
    EXPECT_EQ(Env.Read("Chat.log"), "") << "the bare name is not used";
}

// Each start notice is wrapped in "[* " and " *]" and shown once, between the banner and the
// starting text; the scripted engine with no replies answers "?".
TEST_F(TurnCycleTest, StartNoticesAreShownOnceAfterTheBanner) {
    TTurnOptions options;
    options.Files.Notices = {Win("Не найдена память Chat.mem."), Win("Второе.")};
    Start(std::move(options));
    TScriptedRandom human({0.25});
    Cycle->Activate();
    Say("Привет");
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts::Banner(), Win("[* Не найдена память Chat.mem. *]"),
                                                 Win("[* Второе. *]"), Texts::HumanStarts, "", Win("Привет"), "?", ""}));
}

// Regression: after a crash-zeroed stretch in User.mem every later lesson
// was silently hidden from the engine (it reads up to the first NUL).
TEST_F(TurnCycleTest, AMemoryFileWithANulByteIsReportedOnceAtStartWithItsOffsetAndTheMendingCommand) {
    // One exchange, so the file is read without a fault before User.mem is checked.
    Env.Write("Chat.mem", "a\r\nb\r\n");
    // The NUL run starts at byte 6, right after "q\r\na\r\n"; the length 19 makes the string keep
    // the NULs and the bytes after them, where a plain literal would stop.
    Env.Write("User.mem", std::string("q\r\na\r\n\0\0\0\r\n\r\nlate\r\n", 19));
    Start();
    const std::string path = Env.Path("User.mem");
    // The notice fills the open paragraph after the banner, and a new empty one follows.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts::Banner(), Texts::NulInMemory(path, 6), ""}));
    // The notice carries a repair command naming the same path as source and target.
    EXPECT_NE(Texts::NulInMemory(path, 6).find("velmora-memory repair \"" + path + "\" \"" + path + "\""),
              std::string::npos);
}

// With Files.Writable false the engine is told not to teach although the stored switch is on, and
// no log file is created even at Close, while replies still come.
TEST_F(TurnCycleTest, AnUnwritableFolderMeansNoLogAndNoTeachingButReplies) {
    Settings->SetTeaching(true);
    TTurnOptions options;
    options.Files.Writable = false;
    Engine.Replies = {Dos("Да.")};
    Start(std::move(options));
    TScriptedRandom human({0.25});
    Cycle->Activate();
    Say("Привет");
    EXPECT_EQ(Texts().at(4), Win("Да.")) << "the reply still comes";
    EXPECT_EQ(Engine.Teaching, (std::vector<bool>{false}));
    EXPECT_TRUE(Settings->GetTeaching()) << "the stored switch is left as it was";
    Cycle->Close();
    EXPECT_FALSE(std::filesystem::exists(Env.Path("Chat.log")));
}

}  // namespace

namespace {
// The memory of the teaching-tool cases: one exchange the real engine
// answers word for word.
void WriteSmallMemory(TUiTestEnv& env) {
    // One pair in the Dos form: the real engine matches the first line and answers with the
    // second.
    env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
}
}  // namespace

// Each teaching turn is recorded as a lesson; UndoLesson takes them back newest first, restoring
// the exact bytes from before each, and then says there is nothing left.
TEST_F(TurnCycleTest, LessonsOfTeachingTurnsAreTakenBackNewestFirstToTheExactPriorBytes) {
    TConversation c;
    WriteSmallMemory(c.Env);
    const std::string before = Dos("старое") + CRLF;
    c.Env.Write("User.mem", before);
    Settings->SetTeachingOnStart(0);
    TTurnCycle& cycle = c.Open(false);  // the real engine appends the blocks
    c.Say(Win("привет"));
    const std::string afterFirst = c.Env.Read("User.mem");
    // The first block is the break pairs and "привет" alone, since the history held nothing before
    // it.
    ASSERT_EQ(afterFirst, before + CRLF + CRLF + Dos("привет") + CRLF);
    c.Say(Win("как дела"));
    ASSERT_NE(c.Env.Read("User.mem"), afterFirst);
    EXPECT_EQ(cycle.Lessons().LessonsThisRun(), 2u);

    // Each undo names the lesson it took back: its answer and the line before.
    const std::string second = c.Env.Read("User.mem").substr(afterFirst.size());
    EXPECT_EQ(cycle.UndoLesson(), ForgottenNote(second));
    EXPECT_EQ(ForgottenNote(second).rfind(Win("Забыл: «"), 0), 0u) << ForgottenNote(second);
    EXPECT_NE(ForgottenNote(second).find(Win("» — «как дела».")), std::string::npos);
    EXPECT_EQ(c.Env.Read("User.mem"), afterFirst);
    // The first lesson's note names only "привет", since its block had no line before it.
    EXPECT_EQ(cycle.UndoLesson(), Win("Забыл: «привет»."));
    EXPECT_EQ(c.Env.Read("User.mem"), before);
    EXPECT_EQ(cycle.UndoLesson(), Texts::NoLessonToUndo());
    EXPECT_EQ(c.Env.Read("User.mem"), before);
}

// If User.mem grew after the lesson, the undo says the file changed and leaves it alone; with
// teaching off at start, no lesson is recorded at all.
TEST_F(TurnCycleTest, UndoLeavesAMemoryThatGrewSinceTheLessonAndTurnsWithoutTeachingAreNoLessons) {
    struct TCase {
        const char* What;
        bool Teaching;
        std::string Later;  // appended to User.mem after the turn (by another copy, say)
        std::string Said;   // what the undo says
    };
    const std::string other = CRLF + CRLF + Dos("чужой блок") + CRLF;
    for (const TCase& k : {TCase{"taught, then another block", true, other, Texts::LessonFileChanged()},
                           TCase{"not taught", false, "", Texts::NoLessonToUndo()}}) {
        TConversation c;
        WriteSmallMemory(c.Env);
        Settings->SetTeachingOnStart(k.Teaching ? 0 : 1);
        TTurnCycle& cycle = c.Open(false);
        c.Say(Win("привет"));
        // Appends to the file behind the cycle's back, as another writer would.
        if (!k.Later.empty()) c.Env.Write("User.mem", c.Env.Read("User.mem") + k.Later);
        const std::string now = c.Env.Read("User.mem");
        EXPECT_EQ(cycle.UndoLesson(), k.Said) << k.What;
        EXPECT_EQ(c.Env.Read("User.mem"), now) << k.What;
    }
}

// A reply counts as weak when it is the default "?" or the real engine finds nothing like the
// phrase; only then is the phrase added to Unanswered.txt.
TEST_F(TurnCycleTest, WeakRepliesToThePersonPutThePhraseOnTheUnansweredList) {
    struct TCase {
        const char* What;
        bool Scripted;
        const char* Phrase;
        std::vector<std::string> Replies;  // of the scripted engine
        bool Recorded;
    };
    for (const TCase& k : {TCase{"the default \"?\"", true, "абракадабра", {}, true},
                           TCase{"a scripted reply without a report", true, "привет", {Dos("здравствуй")}, false},
                           TCase{"nothing like the memory", false, "зюзюка фыва", {}, true},
                           TCase{"the memory's own phrase", false, "привет", {}, false}}) {
        TConversation c;
        WriteSmallMemory(c.Env);
        c.Engine.Replies = k.Replies;
        c.Open(k.Scripted);
        c.Say(Win(k.Phrase));
        EXPECT_EQ(RepliesShown(c.View), 1) << k.What;
        const std::string list = c.Env.Read("Unanswered.txt");
        if (!k.Recorded) {
            EXPECT_EQ(list, "") << k.What;
            continue;
        }
        // "YYYY-MM-DD HH:MM:SS", a tab, the phrase in UTF-8.
        ASSERT_EQ(list.size(), 19 + 1 + std::string(k.Phrase).size() + 1) << k.What << ": " << list;
        // Positions 4, 13 and 19 hold the date's dash, the time's colon and the tab.
        EXPECT_EQ(list.substr(4, 1) + list.substr(13, 1) + list.substr(19, 1), "-:\t") << k.What;
        EXPECT_EQ(list.substr(20), std::string(k.Phrase) + "\n") << k.What;
    }
}

// A reply to no phrase is not weak: even "?" at a system start creates no list file.
TEST_F(TurnCycleTest, AReplyTheSystemBeginsWithIsNeverOnTheUnansweredList) {
    TConversation c;
    c.Open();  // the scripted engine answers "?"
    c.Cycle->StartBySystem();
    EXPECT_EQ(RepliesShown(c.View), 1);
    EXPECT_FALSE(std::filesystem::exists(c.Env.Path("Unanswered.txt")));
}

// Each row breaks Unanswered.txt a different way; both weak replies still come, the cycle stays
// listening and one notice names the file and the reason.
TEST_F(TurnCycleTest, AnUnwritableUnansweredListIsSaidOnceAndNeverCostsAReply) {
    for (const TUnwritable& u : UnwritableFiles()) {
        if (u.NeedsNonRoot && RunningAsRoot()) continue;
        TConversation c;
        TScopedFileFaults faults;
        const auto keep = u.Make(c.Env, faults, "Unanswered.txt");
        c.Open();  // every reply is "?"
        c.Say("one");
        c.Say("two");
        EXPECT_EQ(RepliesShown(c.View), 2) << u.What;
        EXPECT_EQ(c.View.Status, Texts::Listening()) << u.What;
        EXPECT_EQ(NoticesFrom(c.View, 0),
                  std::vector<std::string>{Texts::UnansweredSuspended(c.Env.Path("Unanswered.txt"), Win(u.Reason))})
            << u.What;
        // The second phrase still reached the log after the list failed.
        EXPECT_NE(c.Env.Read("Chat.log").find("two"), std::string::npos) << u.What;
    }
}

// The rules are the person's choice at every reply: switched between two
// phrases, the next reply follows them, and the conversation (history,
// log, the list of weak replies) goes on as if nothing happened.
TEST_F(TurnCycleTest, TheRulesSwitchedMidConversationTakeEffectOnTheNextReplyAndLoseNothing) {
    TConversation c;
    // The pair after the header block answers "привет"; the line after the header is the floor
    // line the fitting rules fall back to.
    c.Env.Write("Chat.mem", Utf8ToCp866("═══\r\nПрости, я не понял.\r\n\r\nпривет\r\nЗдравствуй!\r\n"));
    c.Open(false);
    // The text of the newest reply paragraph, or empty when none is shown yet.
    const auto lastReply = [&] {
        for (auto p = c.View.Paragraphs.rbegin(); p != c.View.Paragraphs.rend(); ++p)
            if (p->Kind == 1) return p->Text;
        return std::string();
    };
    c.Say(Win("ПРИВЕТ"));
    EXPECT_EQ(lastReply(), "?") << "the classic rules by default: capitals are other letters";
    // The rules are read from the store at each reply, so the switch applies from the next phrase.
    c.Env.Store().SetFittingRules(true);
    c.Say(Win("ПРИВЕТ"));
    EXPECT_EQ(lastReply(), Win("Здравствуй!"));
    c.Say(Win("ЮЮЮ"));
    EXPECT_EQ(lastReply(), Win("Прости, я не понял.")) << "the floor line";
    c.Env.Store().SetFittingRules(false);
    c.Say(Win("ПРИВЕТ"));
    EXPECT_EQ(lastReply(), "?");
    EXPECT_EQ(RepliesShown(c.View), 4);
    // Cut to four lines before each reply, the reply on top.
    ASSERT_EQ(c.Cycle->Brain().Count(), 5) << "the history goes on";
    // After the fourth reply the history is "?", the last "ПРИВЕТ", the floor line, "ЮЮЮ" and
    // "Здравствуй!": four lines were kept when the last phrase came in, and its reply was put on
    // top.
    EXPECT_EQ(c.Cycle->Brain()[1], Dos("ПРИВЕТ"));
    EXPECT_EQ(c.Cycle->Brain()[2], Dos("Прости, я не понял."));
    const std::string log = c.Env.Read("Chat.log");
    EXPECT_NE(log.find(Dos("Здравствуй!")), std::string::npos);
    // "?" and the floor line are weak replies: their phrases wait for a lesson.
    const std::string weak = c.Env.Read("Unanswered.txt");
    EXPECT_NE(weak.find("ЮЮЮ"), std::string::npos) << weak;
    EXPECT_NE(weak.find("ПРИВЕТ"), std::string::npos) << weak;
}
