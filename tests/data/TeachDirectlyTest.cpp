// An answer taught directly comes back when the phrase is said again in a
// later run, with the shipped memory present and competing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Random.h"
#include "ui/core/Lessons.h"

namespace {
const std::string kChatMem = VELMORA_CHAT_MEM;

std::string Win(const std::string& utf8) { return Utf8ToCp1251(utf8); }

// How many of 20 seeds give the taught answer to the phrase, said as the
// first line of a dialog and said after an earlier exchange.
int TimesAnswered(const std::string& userMem, const std::string& phrase, const std::string& answer, bool afterExchange) {
    int hits = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        TBrain brain(kChatMem, userMem);
        if (afterExchange) {
            brain.Insert(0, WinToDos(Win("привет")));
            brain.Insert(0, WinToDos(Win("Привет! Как твои дела?")));
        }
        brain.Insert(0, WinToDos(Win(phrase)));
        RandSeed(seed);
        std::string reply;
        MakeReply(brain, false, reply);
        hits += NormalizePhrase(reply) == NormalizePhrase(WinToDos(Win(answer)));
    }
    return hits;
}

TEST(TeachDirectly, TaughtAnswerComesBackInALaterRun) {
    struct Case {
        const char* phrase;
        const char* answer;
    };
    // Phrases the shipped memory does not hold word for word.
    const Case cases[] = {
        {"Как зовут твою кошку?", "Мою кошку зовут Муся."},
        {"Какая столица Австралии?", "Столица Австралии - Канберра."},
        {"Как называется моя улица?", "Твоя улица называется Садовая."},
        {"Какой у меня любимый цвет?", "Твой любимый цвет - зеленый."},
    };
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string userMem = dir.Path("User.mem");
    TLessons lessons(userMem);
    for (const auto& c : cases) lessons.TeachAnswer("", Win(c.phrase), Win(c.answer));
    for (const auto& c : cases) {
        EXPECT_GE(TimesAnswered(userMem, c.phrase, c.answer, false), 15) << c.phrase;
        EXPECT_GE(TimesAnswered(userMem, c.phrase, c.answer, true), 15) << c.phrase << " (after an exchange)";
    }
}

}  // namespace
