// Teaching directly, taking lessons back and forgetting blocks of the user
// memory, with real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <sys/stat.h>

#include "engine/UHelper.h"
#include "platform/Errors.h"
#include "platform/ReplaceFile.h"
#include "platform/Files.h"
#include "ui/core/Lessons.h"
#include "ui/UiTestEnv.h"

namespace {

// Windows-1251 of a few words, as the window hands them over.
const std::string Hello = "\xCF\xF0\xE8\xE2\xE5\xF2";          // Привет
const std::string HowAreYou = "\xCA\xE0\xEA \xE4\xE5\xEB\xE0?";  // Как дела?
const std::string Fine = "\xD5\xEE\xF0\xEE\xF8\xEE";           // Хорошо

// The blocks of the memory that match needle, newest first, as the lists
// show them (every one of them).
std::vector<TRecord> Listed(const TLessons& lessons, const std::string& needleWin = "") {
    const TRecordIndex index = lessons.ScanBlocks();
    TRecordRows rows = TRecordRows::All(index);
    if (!needleWin.empty()) {
        rows = TRecordRows();
        SearchPages(lessons.FileName(), index, TLessons::Matcher(needleWin),
                    [&](std::size_t page, std::uint64_t mask) { rows.Add(page, mask); });
    }
    std::vector<std::uint64_t> all(rows.Count());
    std::iota(all.begin(), all.end(), 0);
    return ReadRows(lessons.FileName(), index, rows, all);
}

// The answers of the blocks listed.
std::vector<std::string> Answers(const std::vector<TRecord>& listed) {
    std::vector<std::string> answers;
    for (const TRecord& r : listed) answers.push_back(r.Block.Lines.back());
    return answers;
}

class LessonsTest : public ::testing::Test {
protected:
    TUiTestEnv Env;
    TLessons Lessons{"User.mem"};
};

TEST_F(LessonsTest, TeachingAnswerAppendsOneBlockLikeATeachingTurn) {
    Env.Write("User.mem", "old\r\n");
    Lessons.TeachAnswer("", "  " + HowAreYou + "\r\n ", Fine);
    Lessons.TeachAnswer(Hello, HowAreYou, "a\r\nb");
    EXPECT_EQ(Env.Read("User.mem"), "old\r\n"
                                    "\r\n\r\n" + WinToDos(HowAreYou) + "\r\n" + WinToDos(Fine) + "\r\n"
                                    "\r\n\r\n" + WinToDos(Hello) + "\r\n" + WinToDos(HowAreYou) + "\r\na b\r\n");
    EXPECT_EQ(Lessons.LessonsThisRun(), 2u);
}

TEST_F(LessonsTest, EmptyPhraseOrAnswerIsRefusedAndWritesNothing) {
    const std::pair<std::string, std::string> cases[] = {{"", Fine}, {HowAreYou, " \r\n "}, {"\t", ""}};
    for (const auto& [phrase, answer] : cases) {
        EXPECT_THROW(Lessons.TeachAnswer(Hello, phrase, answer), std::invalid_argument);
    }
    EXPECT_FALSE(std::filesystem::exists(Env.Path("User.mem")));
}

TEST_F(LessonsTest, StandInsAsForTypedText) {
    // «» and an em dash have no place in CP866: the same stand-ins as typing.
    Lessons.TeachAnswer("", "\xAB" "a" "\xBB", "b \x97 c");
    EXPECT_EQ(Env.Read("User.mem"), "\r\n\r\n\"a\"\r\nb - c\r\n");
}

TEST_F(LessonsTest, UndoRestoresTheExactEarlierBytesInOrder) {
    const std::string start = "x\r\ny";  // no final break: undo must not add one
    Env.Write("User.mem", start);
    Lessons.TeachAnswer("", Hello, Fine);
    const std::string afterFirst = Env.Read("User.mem");
    Lessons.Appended("\r\n\r\nturn\r\n");
    AppendBytes("User.mem", "\r\n\r\nturn\r\n");
    Lessons.TeachAnswer("", HowAreYou, Fine);

    const std::string expected[] = {Env.Read("User.mem").substr(0, afterFirst.size() + 10), afterFirst, start};
    for (const auto& e : expected) {
        EXPECT_EQ(Lessons.UndoLast(), TLessons::TUndo::Undone);
        EXPECT_EQ(Env.Read("User.mem"), e);
    }
    EXPECT_EQ(Lessons.UndoLast(), TLessons::TUndo::NothingToUndo);
}

TEST_F(LessonsTest, UndoAfterAnotherCopyAppendedRemovesNothing) {
    Lessons.TeachAnswer("", Hello, Fine);
    AppendBytes("User.mem", "\r\n\r\nother copy\r\n");
    const std::string before = Env.Read("User.mem");
    EXPECT_EQ(Lessons.UndoLast(), TLessons::TUndo::FileChanged);
    EXPECT_EQ(Env.Read("User.mem"), before);
    EXPECT_EQ(Lessons.LessonsThisRun(), 1u);
}

TEST_F(LessonsTest, UndoAndForgetOnAReadOnlyFileAreRefused) {
    Lessons.TeachAnswer("", Hello, Fine);
    const std::string before = Env.Read("User.mem");
    MakeReadOnly(Env.Path("User.mem"));
    const std::string message = "Unable to write to " + std::filesystem::canonical(Env.Path("User.mem")).string();
    try {
        Lessons.UndoLast();
        FAIL();
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(e.what(), message);
    }
    try {
        Lessons.Forget(Listed(Lessons));
        FAIL();
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(Env.Read("User.mem"), before);
    EXPECT_EQ(Lessons.LessonsThisRun(), 1u);
}

TEST_F(LessonsTest, ListIsNewestFirstAndSearchIgnoresCaseAndLetterForm) {
    // The second block holds "Пpивет" with the Latin p, as replies store it.
    Env.Write("User.mem", "\r\n\r\na\r\nb\r\n\r\n\r\n\x8Fp\xA8\xA2\xA5\xE2\r\nc\r\n\r\n\r\nd\r\n\xAF\xE0\xA8\xA2\xA5\xE2!\r\n");
    EXPECT_EQ(Answers(Listed(Lessons)), (std::vector<std::string>{"\xAF\xE0\xA8\xA2\xA5\xE2!", "c", "b"}));
    EXPECT_EQ(Answers(Listed(Lessons, "\xCF\xD0\xC8")), (std::vector<std::string>{"\xAF\xE0\xA8\xA2\xA5\xE2!", "c"}));  // ПРИ
    EXPECT_TRUE(Listed(Lessons, "zzz").empty());
}

TEST_F(LessonsTest, ForgetKeepsEveryOtherByte) {
    const std::string text = "; mine\r\n\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n\r\n\r\ne\r\nf\r\n";
    Env.Write("User.mem", text);
    const auto listed = Listed(Lessons);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(Lessons.Forget({listed[1]}), TLessons::TForget::Forgotten);
    EXPECT_EQ(Env.Read("User.mem"), "; mine\r\n\r\n\r\na\r\nb\r\n\r\n\r\ne\r\nf\r\n");
}

TEST_F(LessonsTest, ForgetChecksTheForgottenBlockWhereItWasListed) {
    Env.Write("User.mem", "\r\n\r\na\r\nb\r\n\r\n\r\nx\r\ny\r\n");
    const auto listed = Listed(Lessons);  // y, b
    // The listed block itself edited by hand, or moved by a block taken out
    // before it: nothing is forgotten.
    for (const char* now : {"\r\n\r\na\r\nb\r\n\r\n\r\nx\r\nY\r\n", "\r\n\r\nb\r\n\r\n\r\nx\r\ny\r\n"}) {
        Env.Write("User.mem", now);
        EXPECT_EQ(Lessons.Forget({listed[0]}), TLessons::TForget::FileChanged) << now;
        EXPECT_EQ(Env.Read("User.mem"), now);
    }
    // Another block edited in place, and a block appended after the listing
    // (another running copy): the forget goes on and both stay.
    Env.Write("User.mem", "\r\n\r\na\r\nB\r\n\r\n\r\nx\r\ny\r\n");
    AppendBytes("User.mem", "\r\n\r\nc\r\nd\r\n");
    EXPECT_EQ(Lessons.Forget({listed[0]}), TLessons::TForget::Forgotten);
    EXPECT_EQ(Env.Read("User.mem"), "\r\n\r\na\r\nB\r\n\r\n\r\nc\r\nd\r\n");
}

// Regression: a lesson of this run whose block was forgotten stayed on the
// undo list, and the next undo said the file had changed instead of taking
// back the lesson before it.
TEST_F(LessonsTest, ForgottenLessonsLeaveTheUndoList) {
    const std::string base = "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n";
    const std::string afterOtherForgotten = "\r\n\r\na\r\nb\r\n";
    for (std::size_t lesson : {2u, 1u, 0u}) {  // newest, middle, oldest of three
        SCOPED_TRACE(lesson);
        Env.Write("User.mem", base);
        TLessons lessons("User.mem");
        lessons.TeachAnswer("", Hello, Fine);
        lessons.TeachAnswer("", HowAreYou, Fine);
        lessons.TeachAnswer("", Fine, Hello);
        auto listed = Listed(lessons);
        ASSERT_EQ(listed.size(), 5u);
        // A block that is no lesson: every lesson can still be taken back.
        EXPECT_EQ(lessons.Forget({listed[3]}), TLessons::TForget::Forgotten);
        EXPECT_EQ(lessons.LessonsThisRun(), 3u);
        listed = Listed(lessons);
        EXPECT_EQ(lessons.Forget({listed[2 - lesson]}), TLessons::TForget::Forgotten);
        EXPECT_EQ(lessons.LessonsThisRun(), 2u);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::Undone);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::Undone);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::NothingToUndo);
        EXPECT_EQ(Env.Read("User.mem"), afterOtherForgotten);
    }
}

// Regression: /learned and "Чему я научился" listed only the newest 1,000
// blocks of the last 4 MB, and forgetting a block read and rewrote the
// whole memory in memory. Every block is listed and found now, and a
// forget anywhere keeps what another copy appended since.
TEST_F(LessonsTest, EveryBlockIsListedAndFoundAndAForgetAnywhereKeepsLaterAppends) {
    std::string memory;
    for (int i = 0; i < 20000; ++i) memory += "\r\n\r\nq" + std::to_string(i) + "\r\na" + std::to_string(i) + "\r\n";
    Env.Write("User.mem", memory);
    const auto all = Listed(Lessons);
    ASSERT_EQ(all.size(), 20000u);
    EXPECT_EQ(all.front().Block.Lines.back(), "a19999");
    EXPECT_EQ(all.back().Block.Lines.back(), "a0");
    const auto rare = Listed(Lessons, "q12");
    EXPECT_EQ(rare.size(), 1u + 10 + 100 + 1000) << "q12, q120..q129, q1200..q1299, q12000..q12999";
    EXPECT_EQ(rare.front().Block.Lines.back(), "a12999");
    EXPECT_EQ(rare.back().Block.Lines.back(), "a12");

    AppendBytes("User.mem", "\r\n\r\nlate\r\nappend\r\n");  // another running copy
    EXPECT_EQ(Lessons.Forget({all[10000], all.back()}), TLessons::TForget::Forgotten);
    const std::string now = Env.Read("User.mem");
    EXPECT_EQ(now.find("\r\na9999\r\n"), std::string::npos);
    EXPECT_EQ(now.rfind("\r\n\r\nq1\r\na1\r\n\r\n\r\nq2\r\n", 0), 0u) << "the first block went with the separators below it";
    EXPECT_NE(now.find("\r\na19999\r\n\r\n\r\nlate\r\nappend\r\n"), std::string::npos);
    EXPECT_EQ(now.size(), memory.size() + 18 - std::string("\r\n\r\nq9999\r\na9999\r\n").size() -
                              std::string("\r\n\r\nq0\r\na0\r\n").size());
}

}  // namespace
