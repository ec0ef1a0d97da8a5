// The judged conversation set: its parser, the matching of fragments and
// the judging of one reply, and the set in the tree itself (it parses,
// names only memory sources that exist, and is written as people type, not
// copied from the memory).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Judge.h"
#include "JudgedSet.h"
#include "support/TestFiles.h"
#include "platform/Files.h"
#include "platform/StringList.h"

namespace {
// Directory holding the judged set, supplied by the build; the last two tests read it with
// ReadJudgedSet and first assert that it is a directory.
const std::string kJudged = VELMORA_JUDGED_SET;
// Directory of the memory source files; only its ".txt" entries count as sources, both for "@"
// names and for the copied-line check.
const std::string kSources = VELMORA_MEMORY_SOURCES;

// Parses under the fixed name "t.txt", so every Where reads "t.txt:N"; the tests look for parse
// problems in set.Errors, not in exceptions.
TJudgedSet Parse(const std::string& text) {
    TJudgedSet set;
    ParseJudgedText("t.txt", text, set);
    return set;
}

std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kSources))
        if (e.path().extension() == ".txt") files.push_back(e.path().string());
    // directory_iterator gives no fixed order, so sorting hands every run the same file list.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

TEST(JudgedSet, ParsesExchangesKindsAndLessons) {
    const TJudgedSet set = Parse(
        "\xEF\xBB\xBF# a comment\r\n## kind: first\r\n"
        "С: Привет! Как дела?\r\nЧ:  хорошо  \r\n+ рад | отлично\r\n- жаль\r\n@ 01-greetings.txt 05-feelings.txt\r\n"
        "\r\n## kind: offtopic\nЧ: фыва\n~ floor\n\n"
        "! строка | Как зовут кошку? => Муся.\n> кошку как зовут\n");
    // The message after << is built only on failure, so front() is read only when Errors has an
    // entry.
    ASSERT_TRUE(set.Errors.empty()) << set.Errors.front();
    ASSERT_EQ(set.Exchanges.size(), 2u);
    const TJudgedExchange& x = set.Exchanges[0];
    EXPECT_EQ(x.Kind, "first");
    EXPECT_EQ(x.Where, "t.txt:3");
    ASSERT_EQ(x.Dialog.size(), 2u);
    EXPECT_FALSE(x.Dialog[0].Human);
    EXPECT_EQ(x.Dialog[1].Text, "хорошо");
    EXPECT_EQ(x.Fits, (std::vector<std::string>{"рад", "отлично"}));
    EXPECT_EQ(x.Wrong, (std::vector<std::string>{"жаль"}));
    EXPECT_EQ(x.Files, (std::vector<std::string>{"01-greetings.txt", "05-feelings.txt"}));
    EXPECT_TRUE(set.Exchanges[1].Floor);
    EXPECT_EQ(set.Exchanges[1].Kind, "offtopic");
    ASSERT_EQ(set.Lessons.size(), 1u);
    EXPECT_EQ(set.Lessons[0].Before, "строка");
    EXPECT_EQ(set.Lessons[0].Phrase, "Как зовут кошку?");
    EXPECT_EQ(set.Lessons[0].Answer, "Муся.");
    EXPECT_EQ(set.Lessons[0].Reworded, (std::vector<std::string>{"кошку как зовут"}));
}

TEST(JudgedSet, RefusesWhatTheFormatDoesNotAllow) {
    const struct {
        const char* What;
        const char* Text;
    } cases[] = {
        {"no kind yet", "Ч: привет\n+ привет\n"},
        {"the last line is the program's", "## kind: first\nЧ: привет\nС: Привет!\n+ привет\n"},
        {"nothing that fits", "## kind: first\nЧ: привет\n- пока\n"},
        {"an unknown line", "## kind: first\nЧ: привет\n* привет\n"},
        {"a Latin C", "## kind: first\nC: привет\nЧ: да\n+ да\n"},
        {"a tilde that is not the floor", "## kind: first\nЧ: привет\n~ anything\n"},
        {"empty fragments", "## kind: first\nЧ: привет\n+ | \n"},
        {"a kind with capitals", "## kind: First\nЧ: привет\n+ привет\n"},
        {"a lesson without an answer", "! как зовут кошку =>\n"},
        {"a lesson without an arrow", "! как зовут кошку\n"},
        {"a question outside a lesson", "## kind: first\nЧ: привет\n+ привет\n> привет\n"},
        {"an exchange line in a lesson", "! a => b\nЧ: привет\n"},
    };
    // Each case must leave at least one error. The cases set the rules: a kind comes before any
    // exchange, the last dialog line is the person's, "~" accepts only "floor", and the kind is
    // lowercase.
    for (const auto& c : cases) EXPECT_FALSE(Parse(c.Text).Errors.empty()) << c.What;
}

TEST(JudgedSet, FragmentsMatchFoldedFromTheStartOfAWord) {
    const struct {
        const char* Reply;
        const char* Fragment;
        bool Matches;
    } cases[] = {
        {"Хорошо!", "хорош", true},        {"Это хороший день", "хорош", true},
        {"ЕЩЁ РАЗ", "еще", true},          {"Мне не нравится", "не нравится", true},
        {"Мне не-нравится", "не нравится", true}, {"Мне нравится", "не нравится", false},
        {"который час", "кот", true},      {"пулемет", "мет", false},
        {"OK, Google", "ok google", true}, {"что-то", "", false},
    };
    // Both sides go through MatchForm, which folds case, ё to е and hyphens and commas to spaces.
    // A fragment matches only at the start of a word: "кот" is found in "который" but "мет" is not
    // found in "пулемет". An empty fragment never matches.
    for (const auto& c : cases)
        EXPECT_EQ(ContainsFragment(MatchForm(c.Reply), MatchForm(c.Fragment)), c.Matches)
            << c.Reply << " / " << c.Fragment;
    // Trailing "?" and "!" are stripped together with any space before them.
    EXPECT_EQ(WithoutFinalMarks("Как дела?!"), "Как дела");
    EXPECT_EQ(WithoutFinalMarks("Как дела ?"), "Как дела");
}

// A reply is judged as the format says: "-" wins, "@" by the source file of
// the chosen block, the floor only where "~ floor" allows it.
TEST(JudgedSet, JudgesARepliesSourceWrongFragmentsAndTheFloor) {
    // Three one-block memory files. The floor.txt reply contains "понял", which exchanges 5 and 6
    // rely on.
    TTempDir dir;
    dir.Write("a.txt", "привет\nПривет! Как дела?\n");
    dir.Write("b.txt", "пока\nДо встречи!\n");
    dir.Write("floor.txt", "═══\nПрости, я не понял.\n");
    std::filesystem::create_directory(dir.Path("work"));
    TJudge judge({dir.Path("a.txt"), dir.Path("b.txt"), dir.Path("floor.txt")}, dir.Path("work"));
    const TJudgedSet set = Parse(
        "## kind: k\nЧ: привет\n@ a.txt\n\nЧ: привет\n@ b.txt\n\nЧ: привет\n@ a.txt\n- как дела\n\n"
        "Ч: пока\n+ встреч\n\nЧ: ыыыыыы\n~ floor\n\nЧ: ыыыыыы\n+ понял\n- понял\n\nЧ: ыыыыыы\n+ ыыы\n");
    ASSERT_TRUE(set.Errors.empty());
    // Judges exchange k under the given rules and keeps only the Fits verdict.
    const auto fits = [&](std::size_t k, TReplyRules rules) { return judge.Reply(set.Exchanges[k], rules, 1).Fits; };
    // Exchange 0 is answered from a.txt as "@ a.txt" asks. Exchange 1 gets the same a.txt reply
    // but names b.txt. Exchange 2 has the right source, but "- как дела" hits "Привет! Как дела?".
    EXPECT_TRUE(fits(0, TReplyRules::Classic));
    EXPECT_FALSE(fits(1, TReplyRules::Classic));
    EXPECT_FALSE(fits(2, TReplyRules::Classic));
    // "встреч" matches the start of the word in "До встречи!".
    EXPECT_TRUE(fits(3, TReplyRules::Fitting));
    // Exchange 4 has "~ floor", so the unmatched phrase's floor reply is allowed and fits.
    const TJudgedReply floor = judge.Reply(set.Exchanges[4], TReplyRules::Fitting, 1);
    EXPECT_TRUE(floor.Floor);
    EXPECT_TRUE(floor.Fits);
    EXPECT_FALSE(fits(5, TReplyRules::Fitting));  // the floor, but "-" says no
    // Under Classic rules the same unmatched phrase gives a reply flagged Question, and "+ ыыы"
    // does not make it fit.
    const TJudgedReply question = judge.Reply(set.Exchanges[6], TReplyRules::Classic, 1);
    EXPECT_TRUE(question.Question);
    EXPECT_FALSE(question.Fits);
}

TEST(JudgedSet, TheSetInTheTreeParsesAndNamesOnlyMemorySources) {
    ASSERT_TRUE(std::filesystem::is_directory(kJudged)) << kJudged;
    const TJudgedSet set = ReadJudgedSet(kJudged);
    // Each error gets its own failure, so all of them show in one run.
    for (const std::string& e : set.Errors) ADD_FAILURE() << e;
    EXPECT_FALSE(set.Exchanges.empty());
    std::set<std::string> sources;
    // Names are compared by file name alone, since "@" lines give bare names.
    for (const std::string& f : SourceFiles()) sources.insert(std::filesystem::path(f).filename().string());
    for (const TJudgedExchange& x : set.Exchanges)
        for (const std::string& f : x.Files) EXPECT_TRUE(sources.count(f)) << x.Where << ": @ " << f;
}

// The set must be written as people type, not copied from the memory: no
// person's line equals a memory line once both are folded.
TEST(JudgedSet, NoJudgedPhraseIsALineOfTheShippedMemory) {
    // Memory lines are folded with the same MatchForm as the phrases, so a copy that differs only
    // in case, ё or punctuation is still caught.
    std::set<std::string> memory;
    for (const std::string& f : SourceFiles()) {
        TStringList lines;
        lines.SetText(ReadWholeFile(f));
        for (const std::string& l : lines.Lines()) memory.insert(MatchForm(l));
    }
    const TJudgedSet set = ReadJudgedSet(kJudged);
    for (const TJudgedExchange& x : set.Exchanges)
        for (const TJudgedLine& l : x.Dialog) {
            // Only the person's lines are checked; program lines may legitimately echo the memory.
            if (!l.Human) continue;
            EXPECT_FALSE(memory.count(MatchForm(l.Text))) << x.Where << ": " << l.Text;
        }
}
