// The answer to "why this reply?" names the block with its file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UBrain.h"
#include "platform/CodePages.h"
#include "platform/Random.h"
#include "ui/UiTestEnv.h"
#include "ui/core/WhyText.h"

namespace {

std::string Utf8(const std::string& win) { return Cp1251ToUtf8(win); }

TEST(WhyTextTest, NamesTheChosenBlockItsLineAndTheOthers) {
    TUiTestEnv env;
    env.Write("Chat.mem", "a\r\nb\r\n\r\n\r\nhello\r\nfrom system\r\n");
    env.Write("User.mem", "\r\n\r\nhello\r\nfrom user\r\n");
    TBrain brain("Chat.mem", "User.mem");
    brain.Insert(0, "hello");
    RandSeed(7);
    std::string reply;
    MakeReply(brain, false, reply);
    const std::string text = Utf8(WhyText(brain.LastReply));
    EXPECT_NE(text.find("Ответ: " + reply + "\n"), std::string::npos) << text;
    const std::string user = "User.mem, блок 1, строка 3";
    const std::string system = "Chat.mem, блок 2, строка 5";
    EXPECT_NE(text.find(reply == "from user" ? user : system), std::string::npos) << text;
    EXPECT_NE(text.find("Другие кандидаты:\n"), std::string::npos) << text;
    EXPECT_NE(text.find(reply == "from user" ? system : user), std::string::npos) << text;
    EXPECT_NE(text.find("  -> " + reply + "\n"), std::string::npos) << text;
}

TEST(WhyTextTest, TheAnswersShowedLatinLookAlikesForCyrillicLetters) {
    // Regression: answers are kept normalized ("Муpка" with a Latin p), and
    // the window showed them so while the dialog showed "Мурка".
    TReplyReport r;
    r.Made = r.HasChoice = true;
    r.Chosen.Text = Utf8ToCp866("Мою кошку зовут Му") + "p" + Utf8ToCp866("ка.");
    r.Chosen.Lines = {Utf8ToCp866("Как зовут кошку?"), Utf8ToCp866("Мою кошку зовут Мурка.")};
    TReplySource other;
    other.Text = "PHP " + Utf8ToCp866("и ") + "H" + Utf8ToCp866("ина");
    r.Others = {other};
    const std::string text = Utf8(WhyText(r));
    EXPECT_NE(text.find("Ответ: Мою кошку зовут Мурка.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PHP и Нина"), std::string::npos) << text;
}

TEST(WhyTextTest, SaysWhenThereWasNoReplyOrNoCandidate) {
    TReplyReport r;
    EXPECT_EQ(Utf8(WhyText(r)), "Я еще ничего не ответил.\n");
    r.Made = true;
    EXPECT_NE(Utf8(WhyText(r)).find("\"?\""), std::string::npos);
}

}  // namespace

// Under the fitting rules the answer names them and says, per candidate,
// what they did: the classic rating, a negation that did not agree, the
// taught block's weight, an echo left out, the floor.
TEST(WhyTextTest, TheFittingRulesSayWhatTheyDidToEachCandidate) {
    TUiTestEnv env;
    env.Write("Chat.mem", Utf8ToCp866("═══\r\nПрости, я не понял.\r\n\r\nмне не нравится дождь\r\nЖаль.\r\n\r\n"
                                      "мне нравится дождь\r\nмне нравится дождь\r\n\r\nпривет\r\nЗдравствуй!\r\n"));
    env.Write("User.mem", Utf8ToCp866("\r\n\r\nМНЕ НРАВИТСЯ ДОЖДЬ\r\nИ мне!\r\n"));
    TEngineOptions options;
    options.Rules = TReplyRules::Fitting;
    TBrain brain("Chat.mem", "User.mem", options);
    brain.Insert(0, Utf8ToCp866("Мне нравится дождь"));
    RandSeed(1);
    std::string reply;
    MakeReply(brain, false, reply);
    const std::string text = Utf8(WhyText(brain.LastReply));
    EXPECT_EQ(Cp866ToUtf8(reply), "И мне!");
    EXPECT_NE(text.find("Правила: подбирать ответ точнее"), std::string::npos) << text;
    EXPECT_NE(text.find("выучено тобой: x1.30"), std::string::npos) << text;
    EXPECT_NE(text.find("по обычным правилам"), std::string::npos) << text;
    EXPECT_NE(text.find("не в выборе: повторяет твою фразу"), std::string::npos) << text;
    EXPECT_NE(text.find("\"не\" не совпало"), std::string::npos) << text;

    brain.Clear();
    brain.Insert(0, Utf8ToCp866("ЮЮЮ"));
    MakeReply(brain, false, reply);
    const std::string floor = Utf8(WhyText(brain.LastReply));
    EXPECT_EQ(Cp866ToUtf8(reply), "Прости, я не понял.");
    EXPECT_NE(floor.find("поэтому я сказал, что не понял"), std::string::npos) << floor;

    brain.Options.Rules = TReplyRules::Classic;
    MakeReply(brain, false, reply);
    EXPECT_NE(Utf8(WhyText(brain.LastReply)).find("Правила: обычные"), std::string::npos);
}

namespace {
// The reply by the fitting rules to a dialog (oldest line first) with the
// memories of the test's folder, and what "why" says about it.
struct TFittingAnswer {
    std::string Reply, Why;
};
TFittingAnswer AskByFittingRules(const std::vector<std::string>& dialog) {
    TEngineOptions options;
    options.Rules = TReplyRules::Fitting;
    TBrain brain("Chat.mem", "User.mem", options);
    for (const std::string& line : dialog) brain.Insert(0, Utf8ToCp866(line));
    RandSeed(1);
    std::string reply;
    MakeReply(brain, false, reply);
    return {Cp866ToUtf8(reply), Utf8(WhyText(brain.LastReply))};
}
}  // namespace

// A follow-up written for another question of the program's is lowered,
// and the answer says why.
TEST(WhyTextTest, TheFittingRulesSayWhenAnOlderLineDidNotMatch) {
    TUiTestEnv env;
    env.Write("Chat.mem", Utf8ToCp866("да\r\nЗдорово!\r\n\r\nТы любишь собак?\r\nда\r\nА у тебя есть собака?\r\n"));
    const TFittingAnswer a = AskByFittingRules({"Чай или кофе?", "да"});
    EXPECT_EQ(a.Reply, "Здорово!");
    EXPECT_NE(a.Why.find("А у тебя есть собака?  (Chat.mem, блок 2, строка 4) [по обычным правилам 0.88"), std::string::npos)
        << a.Why;
    EXPECT_NE(a.Why.find("сказанное раньше не подходит к блоку"), std::string::npos) << a.Why;
}

// A lesson asked in other words: the shipped block that shares more of its
// words is left out, and the answer says why.
TEST(WhyTextTest, TheFittingRulesSayWhenWhatThePersonTaughtWasDrawnAlone) {
    TUiTestEnv env;
    env.Write("Chat.mem", Utf8ToCp866("мой любимый цвет желтый\r\nЖелтый - солнечный цвет!\r\n"));
    env.Write("User.mem", Utf8ToCp866("Какой у меня любимый цвет?\r\nТвой любимый цвет - зеленый.\r\n"));
    const TFittingAnswer a = AskByFittingRules({"какой мой любимый цвет?"});
    EXPECT_EQ(a.Reply, "Твой любимый цвет - зеленый.");
    EXPECT_NE(a.Why.find("выученное тобой подходит не хуже"), std::string::npos) << a.Why;
}
