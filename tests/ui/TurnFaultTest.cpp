// One turn of the conversation with every file call it makes failing in
// turn: each open, read, write, close, rename ... of "Chat.mem", "User.mem",
// "Chat.log" and "velmora.ini", one at a time. After each: a reply or a
// clear report, every file's earlier bytes intact, nothing taught that did
// not happen, and the conversation goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Conversation.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "settings/USettings.h"
#include "support/FileFaults.h"
#include "ui/core/Texts.h"
#include "ui/core/TurnCycle.h"

namespace {
const std::string CRLF = "\r\n";

const char* CallName(TFileCall call) {
    switch (call) {
    case TFileCall::Open: return "open";
    case TFileCall::Read: return "read";
    case TFileCall::Write: return "write";
    case TFileCall::Close: return "close";
    case TFileCall::Rename: return "rename";
    case TFileCall::Stat: return "stat";
    case TFileCall::Seek: return "seek";
    case TFileCall::Truncate: return "truncate";
    case TFileCall::Sync: return "sync";
    case TFileCall::Unlink: return "unlink";
    case TFileCall::Chmod: return "chmod";
    }
    return "?";
}

struct TFiles {
    std::string ChatMem, UserMem, ChatLog, Ini;
};

TFiles ReadFiles(const TUiTestEnv& env) {
    return {env.Read("Chat.mem"), env.Read("User.mem"), env.Read("Chat.log"), env.Read("velmora.ini")};
}

int Replies(const TFakeView& view) {
    int n = 0;
    for (const auto& p : view.Paragraphs) n += p.Kind == 1;
    return n;
}

struct TOutcome {
    std::size_t Calls = 0;  // file calls the turn made
    std::string Failed;     // the call that failed, for messages
};

// A conversation with one exchange behind it; then the turn "как дела" with
// call failAt (1-based; 0: none) failing with err, checked; then one more
// turn without faults.
TOutcome RunTurn(std::size_t failAt, int err) {
    TConversation conversation;
    TUiTestEnv& env = conversation.Env;
    TFakeView& view = conversation.View;
    env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF + CRLF + Dos("как дела") + CRLF +
                              Dos("хорошо") + CRLF);
    env.Write("User.mem", Dos("старое") + CRLF + Dos("знание") + CRLF);
    env.Write("Chat.log", CRLF + "  \x97: " + Dos("было") + CRLF);
    Settings->SetTeachingOnStart(0);
    TTurnCycle& cycle = conversation.Open(false);  // the real engine
    conversation.Say(Win("привет"));

    const TFiles before = ReadFiles(env);
    const std::vector<std::string> history = cycle.Brain().Lines();
    const int repliesBefore = Replies(view);
    const std::size_t paragraphsBefore = view.Paragraphs.size();
    const std::string phrase = Dos("как дела");

    TOutcome outcome;
    std::string report;
    {
        TScopedFileFaults faults;
        faults.FailAt = failAt;
        faults.FailErrno = err;
        view.Input = Win("как дела");
        try {
            cycle.Say();
        } catch (...) {
            report = cycle.FailureNotice(std::current_exception());
            cycle.RecoverFromError();
        }
        outcome.Calls = faults.Seen.size();
        if (failAt > 0 && failAt <= faults.Seen.size())
            outcome.Failed = std::string(CallName(faults.Seen[failAt - 1].first)) + " of " +
                             faults.Seen[failAt - 1].second;
    }
    const std::string where = "failing call " + std::to_string(failAt) + " (" + outcome.Failed + ")";
    const TFiles after = ReadFiles(env);
    const bool replied = Replies(view) == repliesBefore + 1;

    // A reply, or a clear report in the program's words.
    EXPECT_TRUE(replied || report.rfind("[* ", 0) == 0) << where << ": " << report;
    EXPECT_EQ(view.Status, Texts::Listening()) << where;
    for (std::size_t i = paragraphsBefore; i < view.Paragraphs.size(); ++i)
        EXPECT_EQ(view.Paragraphs[i].Text.find("Cannot "), std::string::npos) << where;

    // Every file's earlier bytes intact; the turn writes neither memory of
    // the system nor the settings.
    EXPECT_EQ(after.ChatMem, before.ChatMem) << where;
    EXPECT_EQ(after.Ini, before.Ini) << where;
    EXPECT_EQ(after.UserMem.substr(0, before.UserMem.size()), before.UserMem) << where;
    EXPECT_EQ(after.ChatLog.substr(0, before.ChatLog.size()), before.ChatLog) << where;

    // Taught: the dialog as it stood when the reply came, or nothing.
    const std::string taught = after.UserMem.substr(before.UserMem.size());
    TStringList dialog;
    dialog.Add(phrase);
    for (const std::string& line : history) dialog.Add(line);
    if (replied)
        EXPECT_TRUE(taught.empty() || taught == TeachingBlock(dialog)) << where;
    else
        EXPECT_EQ(taught, "") << where << ": a block taught for a turn without reply";

    // The history holds the exchange, or is as it was.
    std::vector<std::string> expected = history;
    if (replied) {
        expected.insert(expected.begin(), phrase);
        std::string reply;
        for (const auto& p : view.Paragraphs)
            if (p.Kind == 1) reply = p.Text;
        expected.insert(expected.begin(), WinToDos(reply));
    }
    EXPECT_EQ(cycle.Brain().Lines(), expected) << where;

    // The log gained whole records only.
    const std::string logged = after.ChatLog.substr(before.ChatLog.size());
    const std::string record = "  \x97: " + phrase + CRLF;
    EXPECT_TRUE(logged.empty() || logged == record || (logged.rfind(record, 0) == 0 && logged.size() > record.size() &&
                                                       logged.compare(record.size(), 5, "  \x91: ") == 0 &&
                                                      logged.substr(logged.size() - 2) == CRLF))
        << where << ": " << logged;

    // And the conversation goes on.
    conversation.Say(Win("снова"));
    EXPECT_EQ(view.Paragraphs[view.Paragraphs.size() - 2].Kind, 1) << where << ": no reply after the fault";
    return outcome;
}

TEST(TurnFaultTest, EveryFileCallOfATurnFailingInTurnLosesNothingAndTeachesNothingFalse) {
    const TOutcome clean = RunTurn(0, 0);
    ASSERT_GT(clean.Calls, 10u) << "the turn reads the memories, the settings and writes the log";
    for (const int err : {EIO, ENOSPC}) {
        for (std::size_t k = 1; k <= clean.Calls; ++k) {
            const TOutcome o = RunTurn(k, err);
            EXPECT_FALSE(o.Failed.empty()) << "call " << k << " was not reached";
        }
    }
}
}  // namespace
