// Two running copies of the program on one set of files (TOtherCopy: a
// process, or on Windows a thread), 1,000 rounds each, then every lesson and every setting is
// accounted for. Each copy writes its own record of what it did to a file
// of its own. The files are in memory where the system has such a folder:
// the subject is the lock between the copies, and a disk's syncs would
// only make the rounds slow.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/memory/UMemoryBlocks.h"
#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "support/OtherCopy.h"
#include "support/TestFiles.h"
#include "ui/core/Lessons.h"
#include "ui/core/Unanswered.h"

namespace {
constexpr int kRounds = 1000;

// The answers (the last lines) of the blocks of a memory file.
std::multiset<std::string> Answers(const std::string& bytes) {
    std::multiset<std::string> answers;
    for (const TMemoryBlock& b : SplitMemoryBlocks(bytes)) answers.insert(b.Lines.back());
    return answers;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Which block a forgetting copy takes each round: the newest (cut off in
// place at the file's end) or one in the middle (the file copied without it).
enum class TWhich { Newest, Middle };

// Forgets a block kRounds times and returns the answers of the blocks it
// was told it forgot.
std::vector<std::string> ForgetEach(const std::string& file, TWhich which) {
    TLessons lessons(file);
    std::vector<std::string> forgotten;
    for (int round = 0; round < kRounds; ++round) {
        const TRecordIndex index = lessons.ScanBlocks();
        const TRecordRows rows = TRecordRows::All(index);
        if (rows.Count() == 0) continue;
        const std::vector<TRecord> block =
            ReadRows(file, index, rows, {which == TWhich::Newest ? 0 : rows.Count() / 2});
        if (!block.empty() && lessons.Forget(block) == TLessons::TForget::Forgotten)
            forgotten.push_back(block[0].Block.Lines.back());
    }
    return forgotten;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}
}  // namespace

// Regression: lessons were lost while another copy forgot blocks (an append
// that opened the file before the other copy's rename wrote into the
// replaced file).
TEST(SharedFilesStress, NoLessonIsLostWhileAnotherCopyForgets) {
    for (const TWhich which : {TWhich::Newest, TWhich::Middle}) {
        SCOPED_TRACE(which == TWhich::Newest ? "the newest, cut in place" : "one in the middle, copied around");
        TTempDir dir{TTempDir::ECwd::Keep, TTempDir::EWhere::InMemory};
        const std::string file = dir.Path("User.mem");
        std::string start;
        for (int i = 0; i < kRounds; ++i) start += "\r\n\r\nold" + std::to_string(i) + "\r\nb" + std::to_string(i) + "\r\n";
        dir.Write("User.mem", start);
        TOtherCopy appender([&] {
            TLessons lessons(file);
            for (int i = 0; i < kRounds; ++i) {
                lessons.TeachAnswer("", "q" + std::to_string(i), "a" + std::to_string(i));
                std::this_thread::sleep_for(std::chrono::microseconds(300));  // a lesson every few of the other copy's rounds, all through them
            }
        });
        const std::vector<std::string> forgotten = ForgetEach(file, which);
        EXPECT_TRUE(appender.EndedWell());

        std::multiset<std::string> accounted = Answers(dir.Read("User.mem"));
        for (const std::string& a : forgotten) EXPECT_EQ(accounted.count(a), 0u) << a << " said forgotten, still there";
        accounted.insert(forgotten.begin(), forgotten.end());
        std::multiset<std::string> taught = Answers(start);
        for (int i = 0; i < kRounds; ++i) taught.insert("a" + std::to_string(i));
        EXPECT_EQ(accounted, taught) << forgotten.size() << " forgotten";
    }
}

// Regression: with two copies forgetting at once, "Блок 1 забыт." was said
// while the block was still there.
TEST(SharedFilesStress, TwoCopiesForgettingAtOnceForgetEachBlockOnceAndSaySoTruly) {
    TTempDir dir{TTempDir::ECwd::Keep, TTempDir::EWhere::InMemory};
    const std::string file = dir.Path("User.mem");
    std::string start;
    for (int i = 0; i < 2 * kRounds; ++i) start += "\r\n\r\nq" + std::to_string(i) + "\r\na" + std::to_string(i) + "\r\n";
    dir.Write("User.mem", start);
    const std::string otherRecord = dir.Path("other.txt");
    // One copy takes the newest block, the other one in the middle.
    TOtherCopy other([&] { WriteBytes(otherRecord, Joined(ForgetEach(file, TWhich::Middle))); });
    const std::vector<std::string> mine = ForgetEach(file, TWhich::Newest);
    EXPECT_TRUE(other.EndedWell());
    const std::vector<std::string> theirs = Lines(dir.Read("other.txt"));

    std::multiset<std::string> accounted = Answers(dir.Read("User.mem"));
    for (const auto* said : {&mine, &theirs})
        for (const std::string& a : *said) EXPECT_EQ(accounted.count(a), 0u) << a << " said forgotten, still there";
    accounted.insert(mine.begin(), mine.end());
    accounted.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(accounted, Answers(start)) << "each block forgotten once or kept; " << mine.size() << " + "
                                         << theirs.size() << " forgotten";
}

// Regression: forgetting or removing in the middle of a file read the whole
// file into memory; the streaming copy that does it now must lose none of
// the phrases another copy records meanwhile, and remove each phrase it
// says it removed.
TEST(SharedFilesStress, NoUnansweredPhraseIsLostWhileAnotherCopyRemovesOnes) {
    TTempDir dir{TTempDir::ECwd::Keep, TTempDir::EWhere::InMemory};
    const std::string file = dir.Path("Unanswered.txt");
    std::string start;
    // A long list, so that each copy around a phrase takes a while.
    for (int i = 0; i < 20 * kRounds; ++i) start += "2026-01-01 00:00:00\told" + std::to_string(i) + "\n";
    dir.Write("Unanswered.txt", start);
    TOtherCopy recorder([&] {
        TUnanswered list(file);
        for (int i = 0; i < kRounds; ++i) {
            list.Record("new" + std::to_string(i), "2026-01-01 00:00:01");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // phrases all through the other copy's rounds
        }
    });
    TUnanswered list(file);
    std::vector<std::string> removed;
    for (int round = 0; round < kRounds; ++round) {
        const TRecordIndex index = ScanRecords(file, TRecordKind::Line);
        const TRecordRows rows = TRecordRows::All(index);
        if (rows.Count() == 0) continue;
        const std::vector<TRecord> phrase = ReadRows(file, index, rows, {rows.Count() / 2});
        if (!phrase.empty() && list.Remove(phrase[0])) removed.push_back(phrase[0].Block.Lines[0]);
    }
    EXPECT_TRUE(recorder.EndedWell());

    std::multiset<std::string> accounted;
    for (const std::string& line : Lines(dir.Read("Unanswered.txt"))) accounted.insert(line);
    for (const std::string& line : removed) EXPECT_EQ(accounted.count(line), 0u) << line << " said removed, still there";
    accounted.insert(removed.begin(), removed.end());
    std::multiset<std::string> recorded;
    for (const std::string& line : Lines(start)) recorded.insert(line);
    for (int i = 0; i < kRounds; ++i) recorded.insert("2026-01-01 00:00:01\tnew" + std::to_string(i));
    EXPECT_EQ(accounted, recorded) << removed.size() << " removed";
}

// Regression: the window's place (four keys) was partly lost when a console
// toggled teaching at the same time.
TEST(SharedFilesStress, WindowPlaceAndTeachingTogglesKeepEveryKey) {
    TTempDir dir{TTempDir::ECwd::Keep, TTempDir::EWhere::InMemory};
    const std::string ini = dir.Path("velmora.ini");
    TOtherCopy toggler([&] {
        TSettings settings(ini);
        for (int i = 1; i <= kRounds; ++i) settings.SetTeaching(i % 2 == 0);
    });
    TSettings settings(ini);
    const char* const keys[] = {"Left", "Top", "Width", "Height"};
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 4; ++k) settings.SetWindowValue(keys[k], round * 4 + k);
        for (int k = 0; k < 4; ++k) lost += settings.GetWindowValue(keys[k]) != round * 4 + k;
    }
    EXPECT_TRUE(toggler.EndedWell());
    EXPECT_EQ(lost, 0) << "keys written and read back at once were gone";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(settings.GetWindowValue(keys[k]), (kRounds - 1) * 4 + k) << keys[k];
    EXPECT_TRUE(settings.GetTeaching()) << "the other copy's last toggle";
}
