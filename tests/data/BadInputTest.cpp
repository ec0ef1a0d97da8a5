// What people type that has little to do with words gets a reply under the
// fitting rules with the shipped memory: the floor line where nothing fits,
// never "?".
#include <gtest/gtest.h>

#include <string>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Random.h"
#include "support/TestFiles.h"

namespace {
const std::string kChatMem = VELMORA_CHAT_MEM;
}  // namespace

TEST(BadInput, EveryPhraseGetsAReplyUnderTheFittingRules) {
    const std::string cases[] = {
        "ПРИВЕТ КАК ТВОИ ДЕЛА",  // only capitals
        "ЧТО",
        "ёёё",                   // only ё
        "ЁЁЁ ЁЁЁ",
        "не",                    // only "не"
        "не не не не",
        "?!...,;",               // only punctuation
        ")))",
        std::string(1000, 'a'),  // 1,000 bytes of one letter
        std::string(1000, '\xE0'),  // Windows-1251 "а"
    };
    TTempDir dir;
    TEngineOptions options;
    options.Rules = TReplyRules::Fitting;
    TBrain brain(kChatMem, dir.Path("User.mem"), options);
    for (const std::string& phrase : cases) {
        const std::string typed = phrase.size() == 1000 ? phrase : Utf8ToCp1251(phrase);
        brain.Clear();
        brain.Insert(0, WinToDos(typed));
        for (std::uint32_t seed = 1; seed <= 5; ++seed) {
            RandSeed(seed);
            std::string reply;
            MakeReply(brain, false, reply);
            EXPECT_NE(reply, "?") << phrase.substr(0, 40) << " seed " << seed;
            EXPECT_FALSE(reply.empty()) << phrase.substr(0, 40);
        }
    }
}
