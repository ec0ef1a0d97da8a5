// Short follow-ups in the shipped memory: "еще" after a joke, "а ты?" after
// the program's question, "почему?" after its opinion. Such a block carries
// the program's own line as its older context line, so it only helps when
// that line is exactly what the program says; and the reply has to keep the
// thread through the real engine, after a real preceding turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {
const std::string kChatMem = VELMORA_CHAT_MEM;
const std::string kSourceDir = VELMORA_MEMORY_SOURCES;

// A phrase as it reaches the engine when a person types it.
std::string Typed(const std::string& utf8) { return WinToDos(Utf8ToCp1251(utf8)); }

// A memory line as the engine says it: normalized CP866.
std::string Said(const std::string& utf8) { return NormalizePhrase(Utf8ToCp866(utf8)); }

std::string Shown(const std::string& cp866) { return Cp1251ToUtf8(DosToWin(cp866)); }

struct TBlock {
    std::string Where;               // "file:line" of its first line
    std::vector<std::string> Lines;  // UTF-8, oldest first, answer last
};

// Every block of the UTF-8 sources, in file name order.
std::vector<TBlock> SourceBlocks() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<TBlock> blocks;
    for (const auto& file : files) {
        std::istringstream in(ReadWholeFile(file.string()));
        std::string line;
        bool open = false;
        for (int n = 1; std::getline(in, line); ++n) {
            if (line.empty()) {
                open = false;
                continue;
            }
            if (!open) blocks.push_back({file.filename().string() + ":" + std::to_string(n), {}});
            blocks.back().Lines.push_back(line);
            open = true;
        }
    }
    return blocks;
}

bool InFollowUpFile(const TBlock& block) { return block.Where.rfind('2', 0) == 0; }

// The engine form of every answer line: what the program can say.
std::set<std::string> SaidLines(const std::vector<TBlock>& blocks) {
    std::set<std::string> said;
    for (const TBlock& b : blocks) said.insert(Said(b.Lines.back()));
    return said;
}

// A joke is a line the program tells as one: it has its own "еще" follow-up,
// so the person can always ask for the next.
std::set<std::string> JokeLines(const std::vector<TBlock>& blocks) {
    std::set<std::string> jokes;
    for (const TBlock& b : blocks)
        if (b.Where.find("jokes") != std::string::npos && b.Lines.size() == 3 && b.Lines[1] == "еще")
            jokes.insert(Said(b.Lines[0]));
    return jokes;
}

// Every fact opens with the same words, which is also what keeps the facts
// together: it makes fact lines resemble each other more than anything else.
bool IsFact(const std::string& reply) { return reply.rfind(Said("Интересный факт:"), 0) == 0; }

// One person-and-program exchange as the turn cycle runs it: the phrase goes
// in at the front, the history keeps its four newest lines, the engine
// replies with teaching on, and the reply goes in after it.
std::string Turn(TBrain& brain, const std::string& phrase) {
    brain.Insert(0, Typed(phrase));
    while (brain.Count() > 4) brain.Delete(brain.Count() - 1);
    std::string reply;
    MakeReply(brain, true, reply);
    brain.Insert(0, WinToDos(DosToWin(reply)));
    return reply;
}

// A follow-up block whose older context line the program never says is dead
// weight: it can only match by chance. Catches a joke, question or opinion
// edited in its own file while its follow-ups still quote the old words.
TEST(ChatFollowUps, EveryFollowUpStartsWithALineTheProgramSays) {
    const std::vector<TBlock> blocks = SourceBlocks();
    const std::set<std::string> said = SaidLines(blocks);
    int followUps = 0;
    std::string faults;
    for (const TBlock& b : blocks) {
        if (!InFollowUpFile(b)) continue;
        ++followUps;
        if (b.Lines.size() < 3) faults += "\n  " + b.Where + ": not a program line, a follow-up and an answer";
        else if (!said.count(Said(b.Lines[0]))) faults += "\n  " + b.Where + ": never said: " + b.Lines[0];
    }
    EXPECT_GT(followUps, 0) << "no follow-up files (data/memory/2*.txt)";
    EXPECT_TRUE(faults.empty()) << faults;
}

enum class EKind { Joke, Fact };

struct TChain {
    const char* Request;                   // what the person asks for first
    EKind Kind;                            // what that request and every follow-up must get
    std::vector<const char*> FollowUps;    // asked one after another
};

// The first reply and each follow-up's reply must be of the requested kind
// in at least 4 of 5 draws.
TEST(ChatFollowUps, MoreOfTheSameKeepsTheKind) {
    const std::vector<TBlock> blocks = SourceBlocks();
    const std::set<std::string> jokes = JokeLines(blocks);
    ASSERT_FALSE(jokes.empty());
    const std::vector<TChain> chains = {
        {"расскажи анекдот", EKind::Joke, {"еще"}},
        {"расскажи анекдот", EKind::Joke, {"еще один"}},
        {"анекдот", EKind::Joke, {"давай еще"}},
        {"расскажи анекдот", EKind::Joke, {"а еще?"}},
        {"расскажи анекдот", EKind::Joke, {"еще", "еще один", "давай еще"}},
        {"расскажи интересный факт", EKind::Fact, {"еще"}},
        {"расскажи факт", EKind::Fact, {"давай еще"}},
        {"удиви меня", EKind::Fact, {"еще факт"}},
        {"интересный факт", EKind::Fact, {"а еще?"}},
        {"расскажи интересный факт", EKind::Fact, {"еще", "давай еще", "а еще?"}},
    };
    for (const TChain& chain : chains) {
        int kept = 0;
        std::string seen;
        for (std::uint32_t seed = 1; seed <= 5; ++seed) {
            TTempDir dir{TTempDir::ECwd::Keep};
            TBrain brain(kChatMem, dir.Path("User.mem"));
            RandSeed(seed);
            std::vector<std::string> replies = {Turn(brain, chain.Request)};
            for (const char* followUp : chain.FollowUps) replies.push_back(Turn(brain, followUp));
            bool all = true;
            for (const std::string& r : replies)
                all = all && (chain.Kind == EKind::Joke ? jokes.count(r) > 0 : IsFact(r));
            kept += all;
            if (!all) seen += "\n  seed " + std::to_string(seed) + ": " + Shown(replies.back());
        }
        EXPECT_GE(kept, 4) << chain.Request << " then " << chain.FollowUps.size() << " follow-ups:" << seen;
    }
}

struct TExchange {
    const char* Before;    // the person's line before the program's, "" when the program opened
    const char* Said;      // the program's line, exactly as it says it
    const char* FollowUp;  // the person's short answer
};

// Where the answer depends on what exactly the program said (its question,
// its opinion, its riddle), the block made for that line must be the best
// candidate; the draw among the near ones is the engine's.
TEST(ChatFollowUps, TheBlockForTheProgramsOwnLineRatesBest) {
    const std::vector<TBlock> blocks = SourceBlocks();
    const std::set<std::string> said = SaidLines(blocks);
    const TExchange exchanges[] = {
        {"", "Привет! Какое у тебя любимое время года?", "а ты?"},
        {"", "Здравствуй! Какой у тебя любимый цвет?", "а у тебя?"},
        {"", "Привет! Кто твой лучший друг?", "а у тебя?"},
        {"", "Здравствуй! Что ты больше любишь: море или горы?", "море, а ты?"},
        {"", "Привет! Ты любишь путешествовать?", "а ты?"},
        {"давай поговорим о музыке", "Отличная тема! Какую музыку ты любишь?", "а ты?"},
        {"что ты думаешь о кошках", "По-моему, кошки - лучшие соседи: уютные, независимые и теплые.", "почему?"},
        {"как ты относишься к дождю", "По-моему, дождь - лучшая погода для разговоров.", "почему ты так думаешь?"},
        {"что ты думаешь о деньгах", "По-моему, деньги важны, но счастье не в них.", "не согласен"},
        {"загадай загадку", "Попробуй отгадать: зимой и летом одним цветом. Что это?", "елка"},
        {"загадай загадку", "Вот загадка: сто одежек, и все без застежек. Кто это?", "капуста"},
        {"давай загадку", "Загадка: зимой спит, летом ульи ворошит. Кто это?", "еще загадку"},
        {"расскажи факт", "Интересный факт: у осьминога три сердца и голубая кровь.", "правда?"},
        {"расскажи факт", "Интересный факт: коала спит до двадцати часов в сутки.", "серьезно?"},
        {"загадай загадку", "Вот загадка: сто одежек, и все без застежек. Кто это?", "сдаюсь"},
        {"", "Салют! Как жизнь?", "а ты?"},
        {"", "Привет! Рад тебя видеть. Как дела?", "хорошо а у тебя?"},
        {"", "Доброй ночи! Не спится?", "да не спится"},
        {"", "Добрый вечер! Тяжелый был день?", "да тяжелый"},
        {"", "Привет! Ты любишь путешествовать?", "люблю путешествовать"},
        {"", "Здравствуй! У тебя есть хобби?", "нет хобби"},
        {"", "Меня зовут Velmora. А тебя?", "я паша"},
    };
    for (const TExchange& e : exchanges) {
        ASSERT_TRUE(said.count(Said(e.Said))) << "the program never says: " << e.Said;
        std::set<std::string> expected;
        for (const TBlock& b : blocks)
            if (b.Lines.size() == 3 && b.Lines[0] == e.Said && b.Lines[1] == e.FollowUp)
                expected.insert(Said(b.Lines[2]));
        ASSERT_FALSE(expected.empty()) << "no block answers \"" << e.FollowUp << "\" after: " << e.Said;

        TTempDir dir{TTempDir::ECwd::Keep};
        TBrain brain(kChatMem, dir.Path("User.mem"));
        if (*e.Before) brain.Insert(0, Typed(e.Before));
        brain.Insert(0, Said(e.Said));
        brain.Insert(0, Typed(e.FollowUp));
        const std::vector<TAnswer> found = ReplyCandidates(brain);
        ASSERT_FALSE(found.empty()) << e.FollowUp;
        EXPECT_TRUE(expected.count(found[0].Text))
            << e.Said << " / " << e.FollowUp << " -> best is " << Shown(found[0].Text);
    }
}

// Under the classic rules a two-line block beats every one-line block with
// the same last line, even after a program line it was not made for, so a
// follow-up made of words that fit after anything ("да", "не знаю",
// "правда?") answers them everywhere with its own topic. The fitting rules,
// which the program ships with, lower a block whose older line does not
// match the dialog's: there the memory may hold a bare "да" or "нет" after
// its own questions, and those words keep their general replies after
// unrelated lines (no fact after "да", no riddle's answer after "не знаю").
TEST(ChatFollowUps, GeneralShortAnswersDoNotPullInAnotherLinesFollowUp) {
    const std::vector<TBlock> blocks = SourceBlocks();
    const std::set<std::string> jokes = JokeLines(blocks);
    std::set<std::string> riddleAnswers;
    for (const TBlock& b : blocks)
        if (b.Where.find("riddles") != std::string::npos && b.Lines.size() == 3) riddleAnswers.insert(Said(b.Lines[2]));
    // What each follow-up of the follow-up files answers, by its follow-up line.
    std::set<std::pair<std::string, std::string>> followUpAnswers;
    for (const TBlock& b : blocks)
        if (InFollowUpFile(b) && b.Lines.size() == 3) followUpAnswers.insert({Said(b.Lines[2]), b.Lines[1]});
    const char* const programLines[] = {
        "Привет! Давай поболтаем?",
        "Добрый день! О чем поговорим сегодня?",
        "Привет! Как у тебя дела?",
        // Often drawn, and close in letters to the questions whose
        // follow-ups are written out (a bare "да" there would win here).
        "Привет! Рад тебя видеть. Как жизнь?",
        "Привет! Рад тебя видеть. Как дела?",
    };
    const std::string answers[] = {"да", "нет", "давай", "хочу", "не знаю", "не понял", "правда?", "серьезно?", "ого", "круто"};
    std::string faults;
    for (const char* line : programLines)
        for (const std::string& answer : answers)
            for (std::uint32_t seed = 1; seed <= 5; ++seed) {
                TTempDir dir{TTempDir::ECwd::Keep};
                TEngineOptions options;
                options.Rules = TReplyRules::Fitting;
                TBrain brain(kChatMem, dir.Path("User.mem"), options);
                brain.Insert(0, Said(line));
                RandSeed(seed);
                const std::string reply = NormalizePhrase(Turn(brain, answer));
                bool foreign = IsFact(reply) || jokes.count(reply) || riddleAnswers.count(reply);
                for (const auto& [text, followUp] : followUpAnswers)
                    foreign = foreign || (text == reply && followUp != answer);
                if (foreign)
                    faults += std::string("\n  ") + line + " / " + answer + " -> " + Shown(reply);
            }
    EXPECT_TRUE(faults.empty()) << faults;
}
}  // namespace
