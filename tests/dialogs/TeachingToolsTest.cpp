// The teaching tools' windows, offscreen, over real files.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "DialogsFixture.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "ui/dialogs/TeachingTools.h"

namespace {

class TeachingToolsTest : public DialogsFixture {
protected:
    std::string Read(const std::string& name) const { return FileExists(name) ? ReadWholeFile(name) : ""; }
    static std::string Dos(const char* utf8) { return WinToDos(Utf8ToCp1251(utf8)); }
    std::vector<std::string> Errors;
    TErrorReporter Collect = [this](const std::string& m) { Errors.push_back(m); };
};

TEST_F(TeachingToolsTest, TeachDialogAppendsTheBlockAndCloses) {
    TLessons lessons("User.mem");
    TFormTeach form(lessons);
    form.SetErrorReporter(Collect);
    form.show();
    form.Prefill(Utf8ToCp1251("Как зовут кошку?"));
    EXPECT_TRUE(form.EditAnswer->hasFocus() || !form.isActiveWindow());
    form.EditAnswer->insert(QString::fromUtf8("Муся"));
    QTest::mouseClick(form.ButtonTeach, Qt::LeftButton);
    EXPECT_EQ(Read("User.mem"), "\r\n\r\n" + Dos("Как зовут кошку?") + "\r\n" + Dos("Муся") + "\r\n");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TeachingToolsTest, TeachDialogWithoutAnAnswerStaysOpenAndWritesNothing) {
    TLessons lessons("User.mem");
    TFormTeach form(lessons);
    form.SetErrorReporter(Collect);
    form.show();
    form.Prefill(Utf8ToCp1251("Фраза"));
    QTest::mouseClick(form.ButtonTeach, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LabelHint->text().isEmpty());
    EXPECT_FALSE(FileExists("User.mem"));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TeachingToolsTest, TeachDialogReportsAFileThatCannotBeWritten) {
    std::filesystem::create_directory("User.mem");  // a folder: opening it fails, also for root
    TLessons lessons("User.mem");
    TFormTeach form(lessons);
    form.SetErrorReporter(Collect);
    form.show();
    form.EditPhrase->setText("a");
    form.EditAnswer->setText("b");
    QTest::mouseClick(form.ButtonTeach, Qt::LeftButton);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "Cannot open file User.mem");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TeachingToolsTest, LearnedWindowSearchesAndForgets) {
    WriteFile("User.mem", "\r\n\r\n" + Dos("привет") + "\r\n" + Dos("Пpивет!") + "\r\n\r\n\r\n" + Dos("как дела") + "\r\n" +
                              Dos("хорошо") + "\r\n");
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.SetErrorReporter(Collect);
    std::vector<int> asked;
    form.Confirm = [&](int count) {
        asked.push_back(count);
        return true;
    };
    form.show();
    ASSERT_EQ(form.ListBlocks->count(), 2);
    EXPECT_TRUE(form.ListBlocks->item(0)->text().contains(QString::fromUtf8("хорошо"))) << "newest first";
    form.EditSearch->setText(QString::fromUtf8("ПРИ"));
    ASSERT_EQ(form.ListBlocks->count(), 1);
    form.ListBlocks->item(0)->setSelected(true);
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    EXPECT_EQ(Read("User.mem"), "\r\n\r\n" + Dos("как дела") + "\r\n" + Dos("хорошо") + "\r\n");
    EXPECT_EQ(form.ListBlocks->count(), 0);
    EXPECT_EQ(asked, std::vector<int>{1}) << "asked once";
    EXPECT_TRUE(Errors.empty());
}

// Regression: "Забыть" deleted without asking, and did nothing silently
// with nothing selected.
TEST_F(TeachingToolsTest, ForgetIsOffWithoutASelectionAndANoKeepsEverything) {
    const std::string memory = "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n";
    WriteFile("User.mem", memory);
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.Confirm = [](int) { return false; };
    form.show();
    EXPECT_FALSE(form.ButtonForget->isEnabled());
    form.ListBlocks->item(0)->setSelected(true);
    EXPECT_TRUE(form.ButtonForget->isEnabled());
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    EXPECT_EQ(Read("User.mem"), memory);
    form.ListBlocks->clearSelection();
    EXPECT_FALSE(form.ButtonForget->isEnabled());
    EXPECT_TRUE(form.ListBlocks->styleSheet().contains("border-bottom")) << "a line between blocks";
}

TEST_F(TeachingToolsTest, LearnedWindowReloadsWhenTheFileChangedMeanwhile) {
    WriteFile("User.mem", "\r\n\r\na\r\nb\r\n");
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.Confirm = [](int) { return true; };
    form.show();
    WriteFile("User.mem", "\r\n\r\nA\r\nb\r\n\r\n\r\nc\r\nd\r\n");  // another running copy forgot and taught
    const std::string before = Read("User.mem");
    form.ListBlocks->item(0)->setSelected(true);
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    EXPECT_EQ(Read("User.mem"), before);
    EXPECT_EQ(form.ListBlocks->count(), 2);
    EXPECT_TRUE(form.LabelState->text().contains(QString::fromUtf8("изменился")));
}

TEST_F(TeachingToolsTest, UnansweredPageTeachesAndRemoves) {
    WriteFile("Unanswered.txt", "2026-01-01 10:00:00\tqwzx\n2026-01-01 10:05:00\t\xD0\xBA\xD1\x82\xD0\xBE?\n");
    TUnansweredPage page;
    page.SetFile("Unanswered.txt");
    std::string taught;
    bool teaches = false;  // the first time the teaching dialog is cancelled
    page.OnTeach = [&](const std::string& win) {
        taught = win;
        return teaches;
    };
    page.Reload();
    ASSERT_EQ(page.ListPhrases->count(), 2);
    EXPECT_TRUE(page.ListPhrases->item(0)->text().endsWith(QString::fromUtf8("кто?")));
    QTest::mouseClick(page.ButtonTeach, Qt::LeftButton);
    EXPECT_EQ(taught, Utf8ToCp1251("кто?"));
    EXPECT_EQ(page.ListPhrases->count(), 2) << "not taught: it stays";
    // Regression: a phrase taught from the list stayed in it.
    teaches = true;
    QTest::mouseClick(page.ButtonTeach, Qt::LeftButton);
    EXPECT_EQ(Read("Unanswered.txt"), "2026-01-01 10:00:00\tqwzx\n");
    ASSERT_EQ(page.ListPhrases->count(), 1);
    page.ListPhrases->setCurrentRow(0);
    QTest::mouseClick(page.ButtonRemove, Qt::LeftButton);
    EXPECT_EQ(Read("Unanswered.txt"), "");
    EXPECT_EQ(page.ListPhrases->count(), 0);
}

TEST_F(TeachingToolsTest, WhyWindowShowsTheText) {
    TFormWhy form;
    form.SetText(Utf8ToCp1251("Ответ: да\n"));
    EXPECT_EQ(form.MemoWhy->toPlainText(), QString::fromUtf8("Ответ: да\n"));
    EXPECT_TRUE(form.MemoWhy->isReadOnly());
}

}  // namespace
