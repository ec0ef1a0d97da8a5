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

// Forgets the newest block kRounds times and returns the answers of the
// blocks it was told it forgot.
std::vector<std::string> ForgetNewest(const std::string& file) {
    TLessons lessons(file);
    std::vector<std::string> forgotten;
    for (int round = 0; round < kRounds; ++round) {
        const TLessons::TListing listing = lessons.List("");
        if (listing.Shown.empty()) continue;
        const std::size_t newest = listing.Shown.front();
        if (lessons.Forget(listing, {newest}) == TLessons::TForget::Forgotten)
            forgotten.push_back(listing.Blocks[newest].Lines.back());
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
    const std::vector<std::string> forgotten = ForgetNewest(file);
    EXPECT_TRUE(appender.EndedWell());

    std::multiset<std::string> accounted = Answers(dir.Read("User.mem"));
    for (const std::string& a : forgotten) EXPECT_EQ(accounted.count(a), 0u) << a << " said forgotten, still there";
    accounted.insert(forgotten.begin(), forgotten.end());
    std::multiset<std::string> taught = Answers(start);
    for (int i = 0; i < kRounds; ++i) taught.insert("a" + std::to_string(i));
    EXPECT_EQ(accounted, taught) << forgotten.size() << " forgotten";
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
    TOtherCopy other([&] { WriteBytes(otherRecord, Joined(ForgetNewest(file))); });
    const std::vector<std::string> mine = ForgetNewest(file);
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
