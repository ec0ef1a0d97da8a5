// The answer to "why this reply?" names the block with its file and line.
#include <gtest/gtest.h>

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
