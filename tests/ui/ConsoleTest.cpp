// The console front end driven in-process through string streams, in a
// temporary folder with a manual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <sstream>

#include "UiTestEnv.h"
#include "support/FileFaults.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "ui/core/Texts.h"
#include "settings/USettings.h"
#include "ui/core/ConsoleFrontEnd.h"
#include "ui/core/ConsoleView.h"

namespace {
const std::string CRLF = "\r\n";
const std::string kBanner = "[* Velmora, a self-learning conversation program *]\n";

struct TRun {
    std::string Out, Err;
};

class ConsoleTest : public ::testing::Test {
protected:
    // Runs the console with the given input; the first dialog is left to the
    // human unless systemBegins. The engine answers from Replies (CP866).
    TRun Run(const std::string& input, bool systemBegins = false, bool interactive = false) {
        // The first draw decides who opens the dialog: 0.9 lets the system begin and 0.1 leaves it
        // to the human. The test's Draws then follow it in order.
        TScriptedRandom random({systemBegins ? 0.9 : 0.1});
        for (double d : Draws) random.Push(d);
        std::istringstream in(input);
        std::ostringstream out, err;
        TConsoleOptions options;
        options.Interactive = interactive;
        // The scripted engine records the brain's lines on each call before anything else, so a
        // call that throws bad_alloc is recorded too. Once Replies run out it answers "?".
        if (!RealEngine) options.Engine = [this](TBrain& brain, bool, std::string& reply) {
            Seen.push_back(brain.Lines());
            if (OutOfMemory > 0) {
                --OutOfMemory;
                throw std::bad_alloc();
            }
            reply = Next < Replies.size() ? Replies[Next++] : "?";
        };
        // The exit status is expected to be 0 on every run, including runs that report errors.
        EXPECT_EQ(RunConsole(in, out, err, Env.Store(), options), 0);
        return {out.str(), err.str()};
    }

    TUiTestEnv Env;
    std::vector<std::string> Replies;
    std::vector<std::vector<std::string>> Seen;
    std::vector<double> Draws;
    std::size_t Next = 0;
    int OutOfMemory = 0;  // the next calls of the engine that run out of memory
    bool RealEngine = false;  // MakeReply over the folder's memory files instead of Replies
};

TEST_F(ConsoleTest, APipedConversationPrintsMessagesAndRepliesWithoutWaiting) {
    Replies = {Dos("Здравствуй!")};
    // "bye" ends the conversation and prints the disconnect line; the log keeps both phrases in
    // the DOS code page with CRLF line ends.
    const TRun run = Run("Привет\nbye\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\nЗдравствуй!\n[* Disconnecting... *]\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Env.Read("Chat.log"),
              CRLF + "  \x97: " + Dos("Привет") + CRLF + "  \x91: " + Dos("Здравствуй!") + CRLF + CRLF);
    EXPECT_EQ(Env.Clock.Slept, 0) << "no thinking time, typing or parting pause from a pipe";
}

TEST_F(ConsoleTest, NicknamesPrefixTheRepliesOnly) {
    Settings->SetShowNickNames(true);
    Replies = {Dos("Здравствуй!")};
    const TRun run = Run("Привет\nbye\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\nС: Здравствуй!\n[* Disconnecting... *]\n");
}

// The global store is a separate file, set to the opposite values, so output that follows it would
// differ.
TEST_F(ConsoleTest, TheStoreItIsGivenDecidesNotTheGlobalOne) {
    Env.Store().SetShowNickNames(true);
    Env.Store().SetTeachingOnStart(2);  // as stored
    Env.Store().SetTeaching(true);
    const TOtherGlobalSettings global(Env.Path("global.ini"));
    global.Store().SetShowNickNames(false);
    global.Store().SetTeachingOnStart(1);  // off
    global.Store().SetTeaching(true);
    const std::string globalIni = Env.Read("global.ini");
    Replies = {Dos("Здравствуй!")};
    const TRun run = Run("Привет\n/teach off\nbye\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\nС: Здравствуй!\nОбучение выключено.\n"
                                 "[* Disconnecting... *]\n");
    EXPECT_FALSE(Env.Store().GetTeaching());
    EXPECT_EQ(Env.Read("global.ini"), globalIni) << "the global store is neither read for a decision nor written";
}

// Even with no input at all, the log gets the dialog break and the closing break.
TEST_F(ConsoleTest, TheEndOfInputEndsLikeTheExitButton) {
    const TRun run = Run("");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n");
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + CRLF) << "the dialog break and the closing break";
}

TEST_F(ConsoleTest, TheSystemMayBeginAndWindowsLineEndsAreAccepted) {
    Replies = {Dos("Как тебя зовут?"), Dos("Приятно познакомиться")};
    const TRun run = Run("Аня\r\n", true);
    EXPECT_EQ(run.Out, kBanner + "[* System starts new dialog *]\n\nКак тебя зовут?\nПриятно познакомиться\n");
    // The system's opening line is the first engine call, and the reply to "Аня" is the second;
    // its lines arrive newest first, without the "\r".
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[1], (std::vector<std::string>{Dos("Аня"), Dos("Как тебя зовут?")}));
}

TEST_F(ConsoleTest, CharactersWindows1251CannotHoldBecomeQuestionMarks) {
    Replies = {"ok"};
    Run("привет 😀 世界 «ёж»\n");
    // The emoji becomes one "?" and each of the two CJK characters becomes one more; Cyrillic and
    // guillemets survive.
    EXPECT_EQ(Env.Read("Chat.log"),
              CRLF + "  \x97: " + WinToDos(Win("привет ? ?? «ёж»")) + CRLF + "  \x91: ok" + CRLF + CRLF);
}

TEST_F(ConsoleTest, AnUnwritableLogIsSaidOnceAndEveryPhraseIsAnswered) {
    // Regression: "Cannot open file Chat.log" after every phrase, and no reply.
    Env.Block("Chat.log");
    Replies = {"ok", "fine"};
    const TRun run = Run("one\ntwo\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Seen.size(), 2u);
    // The expected notice is the one whose reason says the log is a folder, not a file; it appears
    // once, before the dialog starts.
    const std::string notice = Cp1251ToUtf8(Texts::LogSuspended(Env.Path("Chat.log"), Win("это папка, а не файл")));
    EXPECT_EQ(run.Out, kBanner + notice + "\n[* Human starts new dialog *]\n\nok\nfine\n");
}

TEST_F(ConsoleTest, OutOfMemoryIsPrintedInPlainRussianOnceAndTheConversationGoesOn) {
    // Regression: each turn printed "std::bad_alloc".
    OutOfMemory = 2;
    Replies = {"ok"};
    const TRun run = Run("one\ntwo\nthree\n");
    EXPECT_EQ(run.Err, Cp1251ToUtf8(Texts::OutOfMemory()) + "\n");
    EXPECT_NE(run.Out.find(Cp1251ToUtf8(Texts::SameErrorAgain())), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.substr(run.Out.size() - 3), "ok\n");
    EXPECT_EQ(Seen.back(), std::vector<std::string>{"three"}) << "no unanswered phrase stays in the history";
}

TEST_F(ConsoleTest, AtATerminalItThinksTypesAndPrompts) {
    Settings->SetReplyOutputMethod(0);
    Replies = {"ab"};
    // Draws after the activation: 'a' typo (next code 'b', then the two pauses), 'b' no typo.
    Draws = {TScriptedRandom::Pick(0, 20), TScriptedRandom::Pick(0, 300), TScriptedRandom::Pick(0, 200),
             TScriptedRandom::Pick(7, 20)};
    const TRun run = Run("hi\n", false, true);
    // The typo is printed and then rubbed out with backspace, space and backspace before "ab" is
    // typed. The total sleep is checked exactly, so an added or missing pause fails the test.
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n> " + "b\b \bab\n> \n");
    EXPECT_EQ(Env.Clock.Slept, 2000 + 80 + 100 + 100 + 80);
}

TEST_F(ConsoleTest, KnownSlashCommandsRunAndOnlyLinesThatAreNoCommandAreSaid) {
    Replies = {"r1", "r2", "r3"};
    // A slash followed by a space or by punctuation is a phrase, not a command. "/teach" with a
    // bad argument prints its usage and then the current state.
    const TRun run = Run("/ teach on\n/teach\tmaybe\n/help\n//\n/)\n");
    // "/ teach on", "//" and "/)" are phrases; "/teach maybe" and "/help"
    // are commands.
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0][0], "/ teach on");
    EXPECT_EQ(Seen[1][0], "//");
    EXPECT_EQ(Seen[2][0], "/)");
    EXPECT_NE(run.Out.find("Напишите /teach on или /teach off.\nОбучение выключено.\n"), std::string::npos) << run.Out;
    for (const char* usage : {"/help", "/teach on|off", "/new", "/log"})
        EXPECT_NE(run.Out.find(std::string("  ") + usage + "  "), std::string::npos) << usage;
    EXPECT_EQ(Env.Read("Chat.log").find("help"), std::string::npos) << "a command is not logged";
    EXPECT_EQ(run.Err, "");
}

// Regression: a mistyped command was said to the program and, with
// teaching on, stored in User.mem.
TEST_F(ConsoleTest, AnUnknownCommandIsRefusedNeitherSaidNorLearned) {
    Settings->SetTeaching(true);
    RealEngine = true;
    // A non-ASCII name after the slash is still treated as a command, so "/Привет" is refused too.
    const TRun run = Run("/foo\n/teachon bar\n/Привет\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n"
                           "Неизвестная команда: /foo. Список команд: /help\n"
                           "Неизвестная команда: /teachon. Список команд: /help\n"
                           "Неизвестная команда: /Привет. Список команд: /help\n");
    EXPECT_EQ(Env.Read("User.mem"), "");
    EXPECT_EQ(Env.Read("Chat.log"), CRLF + CRLF) << "only the dialog breaks";
    EXPECT_EQ(Env.Read("Unanswered.txt"), "");
}

// Regression: a command that failed ("Unable to write to ..." for a
// read-only settings file, /log on a folder) was then said to the program,
// logged, taught and listed as unanswered.
TEST_F(ConsoleTest, ARefusedCommandIsToldEveryTimeAndNeverSaid) {
    Settings->SetTeaching(true);
    Settings->SetTeachingOnStart(2);
    Env.Block("Chat.log");
    TScopedFileFaults faults;
    // The injected rename failure makes saving velmora.ini fail, so each /teach off is refused.
    // Err must start with two identical refusals.
    faults.Fail(TFileCall::Rename, "velmora.ini", EACCES);
    RealEngine = true;
    const TRun run = Run("/teach off\n/teach off\n/log\n");
    const std::string refusal = "Unable to write to " + Env.Path("velmora.ini") + "\n";
    EXPECT_EQ(run.Err.substr(0, 2 * refusal.size()), refusal + refusal) << run.Err;
    // /log on the blocked log reports that it is not a regular file, and the refused commands do
    // not reach the engine.
    EXPECT_NE(run.Err.find("это не обычный файл"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("Ответа нет"), std::string::npos) << run.Out;
    EXPECT_EQ(Env.Read("User.mem"), "");
    EXPECT_EQ(Env.Read("Unanswered.txt"), "");
    Env.Unblock("Chat.log");
}

// Regression: "/teach on" said "Обучение включено." while teaching rested
// for a user memory that could not be written.
TEST_F(ConsoleTest, TeachOnWhileTeachingRestsSaysSoAndWhy) {
    Settings->SetTeaching(true);
    Settings->SetTeachingOnStart(2);
    Env.Block("User.mem");
    RealEngine = true;
    // The blocked User.mem makes teaching rest, so "/teach on" must also say why.
    const TRun run = Run("привет\n/teach on\n");
    EXPECT_NE(run.Out.find("Обучение включено, но приостановлено до конца работы программы: " + Env.Path("User.mem") +
                           ": это папка, а не файл.\n"),
              std::string::npos)
        << run.Out;
    Env.Unblock("User.mem");
}

TEST_F(ConsoleTest, TeachIsStoredLikeTheTeachingButton) {
    Settings->SetTeaching(false);
    std::vector<bool> taught;
    Replies = {"a", "b"};
    TScriptedRandom random({0.1});
    std::istringstream in("/teach on\nhi\n/teach off\nho\n");
    std::ostringstream out, err;
    TConsoleOptions options;
    // RunConsole is called directly so that each engine call's teaching flag can be recorded: it
    // is on for "hi" and off for "ho". Afterwards the store keeps the last /teach.
    options.Engine = [&](TBrain&, bool teaching, std::string& reply) {
        taught.push_back(teaching);
        reply = "x";
    };
    RunConsole(in, out, err, Env.Store(), options);
    EXPECT_EQ(taught, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Settings->GetTeaching());
    EXPECT_NE(out.str().find("Обучение включено.\n"), std::string::npos);
}

TEST_F(ConsoleTest, NewBeginsADialogAndLogPrintsTheLastLines) {
    std::string old;
    // Thirty old phrases, each followed by a blank line. Together with "hi" and "ok" that makes 32
    // non-blank lines, and /log prints the newest 20: phrases 12 to 29, then the new pair.
    for (int i = 0; i < 30; ++i) old += "  " + Dos("Ч: фраза ") + std::to_string(i) + CRLF + CRLF;
    Env.Write("Chat.log", old);
    Replies = {"ok"};
    const TRun run = Run("hi\n/new\n/log\n");
    EXPECT_EQ(Seen.size(), 1u);
    const std::string afterReply = run.Out.substr(run.Out.find("ok\n") + 3);
    // The new dialog's message, then the 20 newest non-blank log lines.
    EXPECT_EQ(afterReply.rfind("[* Human starts new dialog *]\n\nЧ: фраза 12\n", 0), 0u) << afterReply;
    EXPECT_EQ(afterReply.find("Ч: фраза 11\n"), std::string::npos);
    EXPECT_NE(afterReply.find("Ч: фраза 29\nЧ: hi\nС: ok\n"), std::string::npos) << afterReply;
}

TEST_F(ConsoleTest, LogOfAMissingOrStrangeLogSaysSoAndGoesOn) {
    Replies = {"ok"};
    // The log holds only the dialog break: blank lines.
    TRun run = Run("/log\n");
    // A log that holds only blank lines counts as empty.
    EXPECT_NE(run.Out.find("Лог пуст.\n"), std::string::npos) << run.Out;
    Env.Block("Chat.log");
    run = Run("/log\nhi\n");
    EXPECT_NE(run.Err.find("это не обычный файл"), std::string::npos) << run.Err;
    Env.Unblock("Chat.log");
}
}  // namespace

namespace {
// Writes a User.mem block in DOS code-page bytes: a dialog break of two CRLFs, then each line
// ending in CRLF.
std::string Block(std::initializer_list<const char*> lines) {
    std::string block = CRLF + CRLF;
    for (const char* line : lines) block += Dos(line) + CRLF;
    return block;
}
}  // namespace

TEST_F(ConsoleTest, TeachingCommandsTeachListForgetAndUndoInOrder) {
    // /learned lists newest first. "КОШК" finds "кошку" regardless of case, and numbers within its
    // own list. /forget 1 refers to that last list, so it forgets the cat. The first /undo takes
    // back "Как дела?", and the second finds nothing left of this run. The text before "|" is the
    // line that precedes the phrase.
    const TRun run = Run("/answer Как зовут кошку? => Муся\n"
                         "/answer Привет | Как дела? => Хорошо\n"
                         "/learned\n"
                         "/learned КОШК\n"
                         "/forget 1\n"
                         "/undo\n"
                         "/learned\n"
                         "/undo\n");  // the cat, forgotten already: nothing of this run is left
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n"
                           "Запомнил: на \"Как зовут кошку?\" отвечаю \"Муся\".\n"
                           "Запомнил: на \"Как дела?\" отвечаю \"Хорошо\".\n"
                           "1. Привет\n   Как дела?\n   → Хорошо\n"
                           "2. Как зовут кошку?\n   → Муся\n"
                           "1. Как зовут кошку?\n   → Муся\n"
                           "Блок 1 забыт.\n"
                           "Забыл: «Как дела?» — «Хорошо».\n"
                           "Я пока ничему не научился.\n"
                           "Забывать нечего: в этот раз уроков не было.\n");
    EXPECT_EQ(Env.Read("User.mem"), "") << "the cat forgotten, then the newest lesson undone";
}

// Regression: the newest lesson, forgotten with /forget, stayed on the undo
// list, and /undo then said the memory had changed instead of taking back
// the lesson before it.
TEST_F(ConsoleTest, UndoAfterTheNewestLessonWasForgottenTakesBackTheOneBefore) {
    // After the newest lesson has been forgotten, /undo skips it and takes back the cat.
    const TRun run = Run("/answer Как зовут кошку? => Муся\n/answer Как дела? => Хорошо\n/learned дела\n/forget 1\n/undo\n");
    EXPECT_EQ(Env.Read("User.mem"), "") << "the newest lesson forgotten, then the cat undone";
    EXPECT_NE(run.Out.find("Блок 1 забыт.\nЗабыл: «Как зовут кошку?» — «Муся».\n"), std::string::npos) << run.Out;
}

TEST_F(ConsoleTest, BadTeachingCommandsSayHowToWriteThemAndChangeNothing) {
    struct TCase {
        const char* Line;
        const char* Usage;
    };
    const char* answer = "Напишите: /answer фраза => ответ  или  /answer строка перед ней | фраза => ответ\n";
    const char* forget = "Напишите /forget N, где N - номер блока из последнего списка /learned.\n";
    // Each case starts from an empty User.mem. A bare /forget 1 with no /learned list before it is
    // refused.
    for (const TCase& k : {TCase{"/answer", answer}, TCase{"/answer без стрелки", answer},
                           TCase{"/answer => ответ", answer}, TCase{"/answer фраза =>", answer},
                           TCase{"/answer до |  => ответ", answer}, TCase{"/forget", forget},
                           TCase{"/forget 1", forget}, TCase{"/forget x", forget}}) {
        Env.Write("User.mem", "");
        const TRun run = Run(std::string(k.Line) + "\n");
        EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n" + k.Usage) << k.Line;
        EXPECT_EQ(Env.Read("User.mem"), "") << k.Line;
    }
    Env.Write("User.mem", Block({"a", "b"}));
    // With a one-block list, 0 and 2 are both out of range and each gets the usage.
    const TRun run = Run("/learned\n/forget 0\n/forget 2\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n1. a\n   → b\n" + forget + forget);
    EXPECT_EQ(Env.Read("User.mem"), Block({"a", "b"}));
}

// Regression: /learned printed only the newest thousand blocks of the
// memory's last 4 MB and /unanswered the newest hundred phrases; the lists
// now go on page by page to the oldest, numbered as first listed, and
// /forget takes any of those numbers.
TEST_F(ConsoleTest, ListsGoOnPageByPageToTheOldestAndForgetTakesAnyNumberListed) {
    std::string memory, phrases;
    for (int i = 0; i < 60; ++i) memory += Block({("q" + std::to_string(i)).c_str(), ("a" + std::to_string(i)).c_str()});
    for (int i = 0; i < 30; ++i) phrases += "2026-01-01 10:00:00\tp" + std::to_string(i) + "\n";
    Env.Write("User.mem", memory);
    Env.Write("Unanswered.txt", phrases);
    const TRun run = Run("/learned\n/more\n/unanswered\n/more\n/more\n/forget 30\n/learned a5\n/more\n");
    std::string expected = kBanner + "[* Human starts new dialog *]\n\n";
    // Number n shows block q(60−n), so block 30 is q30. The indent is the number's width plus two,
    // which puts the arrow under the phrase's first letter.
    const auto blocks = [&](int from, int to) {  // numbers from..to, newest first
        for (int n = from; n <= to; ++n)
            expected += std::to_string(n) + ". q" + std::to_string(60 - n) + "\n" + std::string(std::to_string(n).size() + 2, ' ') +
                        "→ a" + std::to_string(60 - n) + "\n";
    };
    blocks(1, 25);
    expected += "(Показаны 1-25 из 60; дальше: /more)\n";
    blocks(26, 50);
    expected += "(Показаны 26-50 из 60; дальше: /more)\n";
    // The tab in the file is printed as two spaces. Pages hold 25 entries, so the 30 phrases end
    // on a page of 5.
    for (int i = 29; i >= 5; --i) expected += "2026-01-01 10:00:00  p" + std::to_string(i) + "\n";
    expected += "(Показаны 1-25 из 30; дальше: /more)\n";
    for (int i = 4; i >= 0; --i) expected += "2026-01-01 10:00:00  p" + std::to_string(i) + "\n";
    expected += "Это весь список.\n";
    // /forget 30 still refers to the /learned list, even though /unanswered was listed after it.
    expected += "Блок 30 забыт.\n";
    blocks(1, 10);  // a59..a50 hold "a5", then a5 itself
    expected += "11. q5\n    → a5\n";
    expected += "Это весь список.\n";
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(Env.Read("User.mem").find("q30\r\n"), std::string::npos) << "block 30 of the first list";
    // Exactly one block, q30 with its answer, is cut from the file.
    EXPECT_EQ(Env.Read("User.mem").size(), memory.size() - Block({"q30", "a30"}).size());
}

// Regression: "Unable to write to ..." gave no reason.
TEST_F(ConsoleTest, ForgetOnAReadOnlyMemoryIsRefusedWithItsFullPathAndTheReasonInRussian) {
    const std::string kept = Block({"a", "b"});
    Env.Write("User.mem", kept);
    MakeReadOnly(Env.Path("User.mem"));
    const TRun run = Run("/learned\n/forget 1\nпривет\n");
    // The error names the file by its canonical path and gives the reason in Russian, and the file
    // stays unchanged.
    EXPECT_EQ(run.Err, "Unable to write to " + std::filesystem::canonical(Env.Path("User.mem")).string() +
                           " (файл только для чтения)\n");
    EXPECT_EQ(Env.Read("User.mem"), kept);
    EXPECT_EQ(Seen.size(), 1u) << "the conversation goes on";
}

TEST_F(ConsoleTest, UnansweredAndWhyTellWhatTheProgramCouldNotAnswerAndWhereARepliesCameFrom) {
    const TRun empty = Run("/unanswered\n/why\n");
    EXPECT_EQ(empty.Out, kBanner + "[* Human starts new dialog *]\n\nФраз без ответа нет.\nЯ еще ничего не ответил.\n");

    const TRun weak = Run("абракадабра\n/unanswered\n");  // the scripted engine says "?"
    const std::string tail = weak.Out.substr(weak.Out.rfind("?\n") + 2);
    // The tail is a 19-character stamp of the same layout as the stamps in the paging test, then
    // two spaces, then the phrase.
    ASSERT_EQ(tail.size(), 19 + 2 + std::string("абракадабра\n").size()) << weak.Out;
    EXPECT_EQ(tail.substr(19), "  абракадабра\n");

    RealEngine = true;
    // Chat.mem holds one block, phrase then reply, and that block is the source /why reports.
    Env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
    const TRun why = Run("привет\n/why\n");
    EXPECT_NE(why.Out.find("\n  -> и тебе привет\n"), std::string::npos) << why.Out;
    EXPECT_NE(why.Out.find("Из памяти: Chat.mem, блок 1"), std::string::npos) << why.Out;
}

TEST_F(ConsoleTest, HelpListsTheTeachingCommands) {
    const TRun run = Run("/help\n");
    for (const char* usage : {"/answer фраза => ответ", "/why", "/undo", "/learned [текст]", "/forget N", "/unanswered", "/more"})
        EXPECT_NE(run.Out.find(std::string("\n  ") + usage + " "), std::string::npos) << usage;
}

// Regression: ESC and BEL from the files were printed raw by /learned and
// /log (the terminal's title and colours changed).
TEST_F(ConsoleTest, ControlCharactersFromTheFilesArePrintedAsVisibleStandIns) {
    // User.mem and Chat.log carry ESC, BEL and DEL sequences. The tab inside the answer is kept as
    // a real tab.
    Env.Write("User.mem", "\r\n\r\nq\x1B]0;x\x07\r\na\x1B[31m\tb\r\n");
    Env.Write("Chat.log", "  \x97: \x1B[2J\x7F\r\n");
    const TRun run = Run("/learned\n/log\n");
    EXPECT_EQ(run.Out, kBanner + "[* Human starts new dialog *]\n\n"
                           "1. q␛]0;x␇\n   → a␛[31m\tb\n"
                           "Ч: ␛[2J␡\n");
}

TEST(VisibleTextTest, EveryControlButTabAndLineFeedBecomesOneVisibleCharacter) {
    EXPECT_EQ(VisibleText(std::string("a\x1B\x07\x00\x7F\r\tb\n", 9)), "a␛␇␀␡␍\tb\n");
    // The two-byte C1 code becomes a replacement character, while the no-break space and "ё" pass
    // through unchanged.
    EXPECT_EQ(VisibleText("\xC2\x9B[0m \xC2\xA0 ё"), "�[0m \xC2\xA0 ё") << "a C1 code; a no-break space stays";
}

// Regression: "/answer" behind a NUL byte in User.mem said "Запомнил",
// yet the engine never read the lesson.
TEST_F(ConsoleTest, ALessonThatWouldLandBehindANulByteIsNotReportedAsLearned) {
    // The block "\r\n\r\nq\r\na\r\n" takes 10 bytes, so the first NUL is at offset 10, the value
    // the notice is built with.
    const std::string zeroed("\r\n\r\nq\r\na\r\n\0\0\0\0", 14);
    Env.Write("User.mem", zeroed);
    const TRun run = Run("/answer кто ты => я волшебник\n");
    EXPECT_EQ(run.Out.find("Запомнил"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, Cp1251ToUtf8(Texts::LessonHidden(Win(Env.Path("User.mem")), 10)) + "\n");
    EXPECT_EQ(Env.Read("User.mem"), zeroed) << "nothing appended";
}
