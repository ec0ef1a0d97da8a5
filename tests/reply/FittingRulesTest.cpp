// The two rule sets side by side: for each fitting rule a table of a
// dialog, the memory blocks it meets, and which replies each rule set
// gives over many seeds; and the rules' pieces on their own (letter
// folding, negation words, the draw).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/reply/UFittingRules.h"
#include "platform/CodePages.h"
#include "platform/Random.h"

namespace {
std::string Dos(const std::string& utf8) { return WinToDos(Utf8ToCp1251(utf8)); }
std::string Utf8(const std::string& cp866) { return Cp1251ToUtf8(DosToWin(cp866)); }

using TReplies = std::set<std::string>;  // UTF-8

struct TCase {
    const char* What;
    std::vector<std::string> Dialog;  // UTF-8, oldest first
    const char* SystemMemory;         // UTF-8 memory text
    const char* UserMemory;
    TReplies Classic;  // every reply the classic rules give over the seeds
    TReplies Fitting;  // every reply the fitting rules give
};

// Every reply of 40 seeds, as the person sees it (UTF-8).
TReplies RepliesOf(const TCase& c, TReplyRules rules, bool teaching = false) {
    TTempDir dir;
    // Memory text as the importer makes it (box drawing included).
    dir.Write("Chat.mem", Utf8ToCp866(c.SystemMemory));
    TReplies replies;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // A fresh history each time: teaching appends to the user memory,
        // so each seed starts from the memory as the case has it.
        dir.Write("User.mem", Utf8ToCp866(c.UserMemory));
        TEngineOptions options;
        options.Rules = rules;
        TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"), options);
        for (const std::string& line : c.Dialog) brain.Insert(0, Dos(line));
        RandSeed(seed);
        std::string reply;
        MakeReply(brain, teaching, reply);
        replies.insert(Utf8(RestoreLookAlikes(reply)));
    }
    return replies;
}

void Check(const std::vector<TCase>& cases, bool teaching = false) {
    for (const TCase& c : cases) {
        EXPECT_EQ(RepliesOf(c, TReplyRules::Classic, teaching), c.Classic) << c.What << " (classic rules)";
        EXPECT_EQ(RepliesOf(c, TReplyRules::Fitting, teaching), c.Fitting) << c.What << " (fitting rules)";
    }
}

const char* const kFloor = "═══\nПрости, я не понял.\n\n";
}  // namespace

TEST(FittingRules, LettersCompareWithoutCaseAndYoAndTheReplyKeepsTheMemorysLetters) {
    Check({
        {"capitals", {"ПРИВЕТ"}, "привет\nЗдравствуй!\n\nпока\nДо встречи!\n", "", {"?"}, {"Здравствуй!"}},
        {"Latin capitals", {"HELLO"}, "hello\nHi there!\n", "", {"?"}, {"Hi there!"}},
        {"ё typed, е stored", {"ёж"}, "еж\nКолючий!\n\nж\nЖук.\n", "", {"Жук."}, {"Колючий!"}},
        // The classic reply is the normalized line; the fitting one the
        // line as stored, its own spaces and capitals kept.
        {"the memory's own letters", {"как дела"}, "как дела\nОТЛИЧНО ,  а у тебя?\n", "", {"ОТЛИЧНО, а у тебя?"},
         {"ОТЛИЧНО ,  а у тебя?"}},
    });
}

TEST(FittingRules, NegationMustAgree) {
    Check({
        {"a liking met by its negation",
         {"Мне нравится дождь"},
         "мне не нравится дождь\nЖаль, что не нравится.\n\nмне нравится погода\nЗдорово, что нравится!\n",
         "",
         {"Жаль, что не нравится."},
         {"Здорово, что нравится!"}},
        {"a negation met by its liking",
         {"я не люблю зиму"},
         "я люблю зиму\nЗима прекрасна!\n\nя не люблю холод\nДа, холод неприятен.\n",
         "",
         {"Зима прекрасна!", "Да, холод неприятен."},
         {"Да, холод неприятен."}},
        // "ни" and "нет" count too; a word that only begins with "не" does not.
        {"нет on both sides", {"нет, не хочу"}, "нет, не хочу\nКак скажешь.\n\nхочу\nДавай!\n", "", {"Как скажешь."},
         {"Как скажешь."}},
    });
}

TEST(FittingRules, BelowTheFloorTheReplyIsAFloorLine) {
    Check({
        {"nothing rates above the floor",
         {"ЮЮЮ ЭЭЭ"},
         "═══\nПрости, я не понял.\n\nЪ\nТвердый знак!\n",
         "",
         {"?"},
         {"Прости, я не понял."}},
        {"a weak best", {"абвгд"}, "═══\nПрости, я не понял.\n\nгдеёжз\nСлабо похоже.\n", "", {"Слабо похоже."},
         {"Прости, я не понял."}},
        {"a strong best is no floor", {"привет"}, "═══\nПрости, я не понял.\n\nпривет\nЗдравствуй!\n", "",
         {"Здравствуй!"}, {"Здравствуй!"}},
        // Without floor lines the fitting rules draw from what there is.
        {"no floor line shipped", {"абвгд"}, "гдеёжз\nСлабо похоже.\n", "", {"Слабо похоже."}, {"Слабо похоже."}},
        {"the floor's marker line is never matched", {"═══"}, "═══\nПрости, я не понял.\n", "", {"?"},
         {"Прости, я не понял."}},
    });
}

TEST(FittingRules, TheDrawKeepsOnlyCandidatesCloseToTheBest) {
    Check({
        {"a near match beside an exact one",
         {"какая твоя любимая книга"},
         "какая твоя любимая книга\nВойна и мир.\n\nкакая твоя любимая еда\nБорщ.\n",
         "",
         {"Война и мир.", "Борщ."},
         {"Война и мир."}},
        {"equals stay in the draw",
         {"привет"},
         "привет\nЗдравствуй!\n\nпривет\nПривет-привет!\n",
         "",
         {"Здравствуй!", "Привет-привет!"},
         {"Здравствуй!", "Привет-привет!"}},
    });
}

TEST(FittingRules, TheProgramDoesNotSayThePersonsPhraseBack) {
    Check({
        {"an answer equal to the phrase",
         {"как дела"},
         "как дела\nкак дела\n\nкак дела?\nХорошо!\n",
         "",
         {"как дела", "Хорошо!"},
         {"Хорошо!"}},
        {"equal but for case and ё", {"ЕЩЁ"}, "еще\nЕще\n\nеще\nЕщё чуть-чуть.\n", "", {"?"}, {"Ещё чуть-чуть."}},
    });
    // The block this very turn teaches has the phrase as its answer.
    Check({{"this turn's teaching block",
            {"я люблю котов и собак", "я люблю котов"},
            "я люблю собак\nСобаки - друзья.\n",
            "",
            {"я люблю котов", "Собаки - друзья."},
            {"Собаки - друзья."}}},
          true);
}

TEST(FittingRules, OlderLinesOfABlockMustMatchToo) {
    // A follow-up to a short word, written for one question of the
    // program's, against the general reply to that word.
    const char* const memory =
        "да\nЗдорово!\n\n"
        "Ты любишь собак?\nда\nА у тебя есть собака?\n";
    Check({
        {"after another question the general reply",
         {"Чай или кофе?", "да"},
         memory,
         "",
         {"Здорово!", "А у тебя есть собака?"},
         {"Здорово!"}},
        {"after its own question the follow-up",
         {"Ты любишь собак?", "да"},
         memory,
         "",
         {"Здорово!", "А у тебя есть собака?"},
         {"А у тебя есть собака?"}},
        {"after a question much like its own the follow-up",
         {"Привет! А ты любишь собак?", "да"},
         memory,
         "",
         {"Здорово!", "А у тебя есть собака?"},
         {"А у тебя есть собака?"}},
        // A block that expects a line before the phrase, said first: the
        // missing line counts as one that does not match.
        {"a first phrase", {"да"}, memory, "", {"Здорово!", "А у тебя есть собака?"}, {"Здорово!"}},
        // Without a better block, the follow-up is still the reply.
        {"a first phrase, no general reply",
         {"да"},
         "Ты любишь собак?\nда\nА у тебя есть собака?\n",
         "",
         {"А у тебя есть собака?"},
         {"А у тебя есть собака?"}},
    });
    // Only older lines that face a context line count: a block without one
    // is not lowered by the dialog's older line.
    Check({{"a one-line block after anything",
            {"Чай или кофе?", "да"},
            "да\nЗдорово!\n",
            "",
            {"Здорово!"},
            {"Здорово!"}}});
    // The measure an older line counts: 0 at OlderLineZero, 1 at 1, below 0 under it.
    EXPECT_DOUBLE_EQ(OlderLineMeasure(0.4, 0.4), 0.0);
    EXPECT_DOUBLE_EQ(OlderLineMeasure(1.0, 0.4), 1.0);
    EXPECT_LT(OlderLineMeasure(0.1, 0.4), 0.0);
    EXPECT_DOUBLE_EQ(OlderLineMeasure(0.42, 0.0), 0.42);
}

TEST(FittingRules, WhatThePersonTaughtOutranksWhatShipped) {
    Check({
        {"equal matches",
         {"у меня день рождения"},
         "у меня день рождения\nС днем рождения!\n",
         "у меня день рождения\nПоздравляю, Вася!\n",
         {"С днем рождения!", "Поздравляю, Вася!"},
         {"Поздравляю, Вася!"}},
        // The lesson asked in other words: the shipped blocks that share
        // its words match a little better, the taught one alone is drawn.
        {"a little closer shipped block",
         {"какой мой любимый цвет?"},
         "мой любимый цвет желтый\nЖелтый - солнечный цвет!\n\nмой любимый цвет синий\nИ мой тоже!\n",
         "Какой у меня любимый цвет?\nТвой любимый цвет - зеленый.\n",
         {"Желтый - солнечный цвет!", "И мой тоже!", "Твой любимый цвет - зеленый."},
         {"Твой любимый цвет - зеленый."}},
        {"a much closer shipped block still wins",
         {"у меня сегодня день рождения"},
         "у меня сегодня день рождения\nС днем рождения!\n",
         "день\nДень как день.\n",
         {"С днем рождения!"},
         {"С днем рождения!"}},
    });
}

TEST(FittingRules, FoldingTurnsCapitalsAndYoIntoSmallLettersOnly) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"ПРИВЕТ, Мир!", "привет, мир!"}, {"ЁЖИК ёжик", "ежик ежик"}, {"HeLLo 123", "hello 123"},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"}, {"-=[]", "-=[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(FoldLetters(Dos(c.In))), c.Out) << c.In;
    // Every byte value at every place of texts of every length up to a few
    // steps of 16 bytes (short ones, whole steps, and a tail after them),
    // against the mapping written out byte by byte.
    const auto expected = [](unsigned char b) -> char {
        if ((b >= 'A' && b <= 'Z') || (b >= 0x80 && b <= 0x8F)) return static_cast<char>(b + 0x20);
        if (b >= 0x90 && b <= 0x9F) return static_cast<char>(b + 0x50);
        if (b == 0xF0 || b == 0xF1) return static_cast<char>(0xA5);
        return static_cast<char>(b);
    };
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    all += all;
    std::string out = "left over";
    for (std::size_t length = 0; length <= 40; ++length)
        for (std::size_t from = 0; from < 256; from += length == 0 ? 256 : 1) {
            FoldLettersInto(all.data() + from, length, out);
            ASSERT_EQ(out.size(), length);
            for (std::size_t k = 0; k < length; ++k)
                ASSERT_EQ(out[k], expected(static_cast<unsigned char>(all[from + k])))
                    << "length " << length << ", byte " << static_cast<int>(static_cast<unsigned char>(all[from + k]));
        }
    // Lengths stay equal; the fitting form is then normalized.
    EXPECT_EQ(FittingForm(Dos("НЕТ ,  Рыба")), NormalizePhrase(Dos("нет, рыба")));
}

TEST(FittingRules, NegationIsAWordOfItsOwn) {
    const struct {
        const char* Phrase;
        bool Negates;
    } cases[] = {
        {"мне не нравится", true},  {"НЕ ХОЧУ", true},      {"нет", true},          {"ни за что", true},
        {"никогда больше", true},   {"ничего страшного", true}, {"мне нравится", false}, {"ненавижу", false},
        {"невкусно", false},        {"нету", false},        {"снег не-а идет", true}, {"", false},
        // Longer than a step of 16 bytes: "не" at the start, inside, at the end.
        {"не знаю, что тебе сказать сегодня", true},
        {"я очень-очень долго думал и не нашел", true},
        {"мне кажется, что это совсем не", true},
        {"наверное, нормально, нам нравится наш дом", false},
        {"0123456789abcde не", true},
        {"0123456789abcdefне", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SaysNegation(FittingForm(Dos(c.Phrase))), c.Negates) << c.Phrase;
    // Every negation word is seen alone, inside a phrase and past a
    // 16-byte step; one letter longer it is another word.
    for (const std::string& w : NegationWords()) {
        EXPECT_TRUE(SaysNegation(w)) << Utf8(w);
        EXPECT_TRUE(SaysNegation(FittingForm(Dos("я вот")) + " " + w + " " + FittingForm(Dos("так думаю, честное слово"))))
            << Utf8(w);
        EXPECT_FALSE(SaysNegation(FittingForm(Dos("0123456789abcdef")) + " " + w + "x")) << Utf8(w);
    }
    // "не" at every place of texts up to three steps long: after a blank it
    // is the word, after a letter part of another.
    const std::string ne = FittingForm(Dos("не"));
    for (std::size_t before = 0; before <= 40; ++before) {
        const std::string blanks(before, ' '), digits(before, '7'), letters(before, 'x');
        EXPECT_TRUE(SaysNegation(blanks + ne)) << before;
        EXPECT_TRUE(SaysNegation(blanks + ne + " " + digits)) << before;
        EXPECT_TRUE(SaysNegation(digits + " " + ne)) << before;
        EXPECT_EQ(SaysNegation(letters + ne), before == 0) << before;
        EXPECT_FALSE(SaysNegation(digits + " " + ne + "x" + digits)) << before;
    }
}

TEST(FittingRules, TheDrawSkipsEchoesAndStopsAtTheFloor) {
    // Figures of its own, so that the table reads without the defaults.
    const TFittingParameters defaults = FittingParameters();
    TFittingParameters p;
    p.FloorRating = 0.2;
    p.DrawFraction = 0.8;
    p.TaughtDraw = 0.7;
    SetFittingParameters(p);
    const struct {
        const char* What;
        std::vector<double> Ratings;
        std::vector<bool> Echo;
        std::vector<bool> Taught;  // empty: none
        std::vector<std::size_t> Kept;
        bool Floor;
    } cases[] = {
        {"close ones kept", {1.0, 0.9, 0.8, 0.79}, {false, false, false, false}, {}, {0, 1, 2}, false},
        {"an echo at the top", {1.0, 0.7, 0.6}, {true, false, false}, {}, {1, 2}, false},
        {"an echo inside the draw", {0.9, 0.85, 0.8}, {false, true, false}, {}, {0, 2}, false},
        {"the best under the floor", {0.19, 0.18}, {false, false}, {}, {}, true},
        {"only echoes", {0.9}, {true}, {}, {}, true},
        {"none", {}, {}, {}, {}, true},
        // What the person taught, within TaughtDraw (0.7) of the best, is drawn alone.
        {"taught ones near the best", {1.0, 0.9, 0.75, 0.7, 0.61}, {false, false, false, false, false},
         {false, false, true, false, true}, {2, 4}, false},
        {"a taught one too far below", {1.0, 0.9, 0.65}, {false, false, false}, {false, false, true}, {0, 1}, false},
        {"a taught echo does not count", {1.0, 0.9, 0.8}, {false, true, false}, {false, true, false}, {0, 2}, false},
        {"the best is taught", {1.0, 0.95}, {false, false}, {true, false}, {0}, false},
        {"a taught one under the floor", {0.25, 0.19}, {false, false}, {false, true}, {0}, false},
    };
    for (const auto& c : cases) {
        const TFittingDraw d = FittingDraw(
            c.Ratings.size(), p.FloorRating, [&](std::size_t i) { return c.Ratings[i]; },
            [](std::size_t) { return true; }, [&](std::size_t i) { return static_cast<bool>(c.Echo[i]); },
            [&](std::size_t i) { return !c.Taught.empty() && c.Taught[i]; });
        EXPECT_EQ(d.Kept, c.Kept) << c.What;
        EXPECT_EQ(d.Floor, c.Floor) << c.What;
    }    SetFittingParameters(defaults);
}

// The choice is made per reply: the same history answered by one rule set
// and then the other gets each one's reply, and the fitting reply's report
// says which rules chose.
TEST(FittingRules, TheRulesAreChosenPerReplyOfOneHistory) {
    TTempDir dir;
    dir.Write("Chat.mem", Utf8ToCp866("привет\nЗдравствуй!\n"));
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Insert(0, Dos("ПРИВЕТ"));
    std::string reply;
    MakeReply(brain, false, reply);
    EXPECT_EQ(reply, "?");
    EXPECT_EQ(brain.LastReply.Rules, TReplyRules::Classic);
    brain.Options.Rules = TReplyRules::Fitting;
    MakeReply(brain, false, reply);
    EXPECT_EQ(Utf8(reply), "Здравствуй!");
    EXPECT_EQ(brain.LastReply.Rules, TReplyRules::Fitting);
    EXPECT_GT(brain.LastReply.Chosen.Rating, brain.LastReply.Chosen.AsTyped);
    brain.Options.Rules = TReplyRules::Classic;
    MakeReply(brain, false, reply);
    EXPECT_EQ(reply, "?");
    EXPECT_EQ(brain.Count(), 1) << "the history is untouched";
}
