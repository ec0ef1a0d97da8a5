// Teaching directly, taking lessons back and forgetting blocks of the user
// memory, with real files.
#include <gtest/gtest.h>

#include <filesystem>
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
    const auto listing = Lessons.List("");
    try {
        Lessons.Forget(listing, {0});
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
    const auto all = Lessons.List("");
    EXPECT_EQ(all.Shown, (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_EQ(Lessons.List("\xCF\xD0\xC8").Shown, (std::vector<std::size_t>{2, 1}));  // ПРИ
    EXPECT_EQ(Lessons.List("zzz").Shown, std::vector<std::size_t>{});
}

TEST_F(LessonsTest, ForgetKeepsEveryOtherByte) {
    const std::string text = "; mine\r\n\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n\r\n\r\ne\r\nf\r\n";
    Env.Write("User.mem", text);
    const auto listing = Lessons.List("");
    ASSERT_EQ(listing.Blocks.size(), 4u);
    EXPECT_EQ(Lessons.Forget(listing, {2}), TLessons::TForget::Forgotten);
    EXPECT_EQ(Env.Read("User.mem"), "; mine\r\n\r\n\r\na\r\nb\r\n\r\n\r\ne\r\nf\r\n");
}

TEST_F(LessonsTest, ForgetAfterTheListedPartChangedWritesNothing) {
    Env.Write("User.mem", "\r\n\r\na\r\nb\r\n\r\n\r\nx\r\ny\r\n");
    const auto listing = Lessons.List("");
    Env.Write("User.mem", "\r\n\r\na\r\nB\r\n\r\n\r\nx\r\ny\r\n");  // a hand edit
    const std::string before = Env.Read("User.mem");
    EXPECT_EQ(Lessons.Forget(listing, {1}), TLessons::TForget::FileChanged);
    EXPECT_EQ(Env.Read("User.mem"), before);
    // Appended after the listing: the forget goes on and the append stays.
    const auto again = Lessons.List("");
    AppendBytes("User.mem", "\r\n\r\nc\r\nd\r\n");
    EXPECT_EQ(Lessons.Forget(again, {1}), TLessons::TForget::Forgotten);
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
        auto listing = lessons.List("");
        ASSERT_EQ(listing.Blocks.size(), 5u);
        // A block that is no lesson: every lesson can still be taken back.
        EXPECT_EQ(lessons.Forget(listing, {1}), TLessons::TForget::Forgotten);
        EXPECT_EQ(lessons.LessonsThisRun(), 3u);
        listing = lessons.List("");
        EXPECT_EQ(lessons.Forget(listing, {1 + lesson}), TLessons::TForget::Forgotten);
        EXPECT_EQ(lessons.LessonsThisRun(), 2u);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::Undone);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::Undone);
        EXPECT_EQ(lessons.UndoLast(), TLessons::TUndo::NothingToUndo);
        EXPECT_EQ(Env.Read("User.mem"), afterOtherForgotten);
    }
}

// Regression: /learned and "Чему я научился" read the whole memory (a 200 MB
// one: seconds and over a gigabyte); the newest blocks are listed from the
// file's end, and forgetting one keeps what another copy appended since.
TEST_F(LessonsTest, TheNewestBlocksAreListedFromTheEndAndAForgetKeepsLaterAppends) {
    std::string memory;
    for (int i = 0; i < 20000; ++i) memory += "\r\n\r\nq" + std::to_string(i) + "\r\na" + std::to_string(i) + "\r\n";
    Env.Write("User.mem", memory);
    const TLessons::TListing l = Lessons.List("", 3);
    ASSERT_EQ(l.Shown.size(), 3u);
    EXPECT_TRUE(l.Older);
    EXPECT_GT(l.Offset, 0u);
    EXPECT_LT(l.Bytes.size(), memory.size() / 2) << "only an end of the file was read";
    EXPECT_EQ(l.Blocks[l.Shown[0]].Lines.back(), "a19999");
    EXPECT_EQ(l.Blocks[l.Shown[2]].Lines.back(), "a19997");
    const TLessons::TListing rare = Lessons.List("q12", 2);
    ASSERT_EQ(rare.Shown.size(), 2u) << "a search reads further back while too few match";
    EXPECT_EQ(rare.Blocks[rare.Shown[0]].Lines.back(), "a12999");

    AppendBytes("User.mem", "\r\n\r\nlate\r\nappend\r\n");  // another running copy
    EXPECT_EQ(Lessons.Forget(l, {l.Shown[1]}), TLessons::TForget::Forgotten);
    const std::string now = Env.Read("User.mem");
    EXPECT_EQ(now.find("\r\na19998\r\n"), std::string::npos);
    EXPECT_NE(now.find("\r\na19999\r\n\r\n\r\nlate\r\nappend\r\n"), std::string::npos);
    EXPECT_EQ(now.size(), memory.size() + 18 - std::string("\r\n\r\nq19998\r\na19998\r\n").size());
    Env.Write("User.mem", "\r\n\r\nchanged\r\n");
    EXPECT_EQ(Lessons.Forget(l, {l.Shown[0]}), TLessons::TForget::FileChanged);
}

}  // namespace
