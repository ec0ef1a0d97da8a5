// The teaching tools' windows, offscreen, over real files.
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <map>

#include "DialogsFixture.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "ui/dialogs/LongListView.h"
#include "ui/dialogs/RecordListModel.h"
#include "ui/dialogs/TeachingTools.h"

namespace {

// Helpers for reading files, encoding expected memory text, collecting reported errors and waiting
// on list models that fill off the window's thread.
class TeachingToolsTest : public DialogsFixture {
protected:
    // A missing file reads as empty, so contents can be compared without checking first; tests
    // that must tell the two apart call FileExists.
    std::string Read(const std::string& name) const { return FileExists(name) ? ReadWholeFile(name) : ""; }
    // UTF-8 to CP1251 to DOS code page: the encoding that expected memory-file contents are
    // compared in.
    static std::string Dos(const char* utf8) { return WinToDos(Utf8ToCp1251(utf8)); }
    std::vector<std::string> Errors;
    // Every reported message is appended to Errors; tests then require Errors to be empty or check
    // the exact messages.
    TErrorReporter Collect = [this](const std::string& m) { Errors.push_back(m); };
    // The lists read on threads of their own: waits (handling the events
    // that bring their pages) until done says yes, five seconds at most.
    static bool Eventually(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    // The text of a row once its page has come.
    static QString RowText(const TRecordListModel* model, int row) {
        QString text;
        // If five seconds pass first, the placeholder itself is returned and the caller's
        // comparison fails.
        Eventually([&] {
            text = model->data(model->index(row)).toString();
            return text != TRecordListModel::Pending();
        });
        return text;
    }
    static void Select(TLongListView* view, int row) { view->SelectRow(row); }
};

TEST_F(TeachingToolsTest, TeachDialogAppendsTheBlockAndCloses) {
    TLessons lessons("User.mem");
    TFormTeach form(lessons);
    form.SetErrorReporter(Collect);
    form.show();
    // Each block in the memory file is two CRLFs, then the phrase line and the answer line, each
    // ended by CRLF, in DOS encoding.
    form.Prefill(Utf8ToCp1251("Как зовут кошку?"));
    // An offscreen window may never become active, so focus on the answer is only required when it
    // is.
    EXPECT_TRUE(form.EditAnswer->hasFocus() || !form.isActiveWindow());
    form.EditAnswer->insert(QString::fromUtf8("Муся"));
    QTest::mouseClick(form.ButtonTeach, Qt::LeftButton);
    // The file did not exist before, so the new block is the whole file.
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
    // Without an answer, the hint label gets text and nothing is created; this is not reported as
    // an error.
    QTest::mouseClick(form.ButtonTeach, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LabelHint->text().isEmpty());
    EXPECT_FALSE(FileExists("User.mem"));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TeachingToolsTest, TeachDialogReportsAFileThatCannotBeWritten) {
    // A directory in the file's place makes the open fail whatever the permissions; the dialog
    // reports the name and stays open.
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
    // Two blocks; the list shows the newest first, so row 0 is the block written last.
    WriteFile("User.mem", "\r\n\r\n" + Dos("привет") + "\r\n" + Dos("Пpивет!") + "\r\n\r\n\r\n" + Dos("как дела") + "\r\n" +
                              Dos("хорошо") + "\r\n");
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.SetErrorReporter(Collect);
    std::vector<int> asked;
    // Confirm stands in for asking the user; it records each count it was asked about and agrees.
    form.Confirm = [&](int count) {
        asked.push_back(count);
        return true;
    };
    form.show();
    ASSERT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 2; }));
    EXPECT_TRUE(RowText(form.Blocks, 0).contains(QString::fromUtf8("хорошо"))) << "newest first";
    form.EditSearch->setText(QString::fromUtf8("ПРИ"));
    // After a search change the filtered list is complete only once the model reports Ready.
    ASSERT_TRUE(Eventually([&] { return form.Blocks->State() == TRecordListModel::TState::Ready; }));
    ASSERT_EQ(form.Blocks->rowCount(), 1);
    // A row joins phrase and answer with an arrow and two spaces on each side; the search matched
    // regardless of case.
    EXPECT_EQ(RowText(form.Blocks, 0), QString::fromUtf8("привет  →  Пpивет!"));
    Select(form.ListBlocks, 0);
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    // The rewrite of the file and the list's reload happen asynchronously, hence the waits.
    EXPECT_TRUE(Eventually([&] { return Read("User.mem") == "\r\n\r\n" + Dos("как дела") + "\r\n" + Dos("хорошо") + "\r\n"; }));
    EXPECT_TRUE(Eventually([&] {
        return form.Blocks->State() == TRecordListModel::TState::Ready && form.Blocks->rowCount() == 0;
    }));
    EXPECT_EQ(asked, std::vector<int>{1}) << "asked once";
    EXPECT_TRUE(Errors.empty());
}

// Regression: "Чему я научился" read the whole memory on the window's
// thread (a 20 MB memory: 20 s and 317 MB) and listed only the newest
// thousand blocks. The newest show at once, every block can be scrolled to,
// and a search finds the oldest.
TEST_F(TeachingToolsTest, EveryBlockOfALargeMemoryIsReachableByScrollingAndSearch) {
    std::string memory;
    // Blocks q0/a0 through q29999/a29999, oldest first in the file.
    for (int i = 0; i < 30000; ++i) memory += "\r\n\r\nq" + std::to_string(i) + "\r\na" + std::to_string(i) + "\r\n";
    WriteFile("User.mem", memory);
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.SetErrorReporter(Collect);
    form.show();
    ASSERT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 30000; }));
    EXPECT_EQ(RowText(form.Blocks, 0), "q29999  →  a29999");
    form.ListBlocks->setFocus();
    // Ctrl+End moves to row 29999, which holds the oldest block, q0.
    QTest::keyClick(form.ListBlocks, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.ListBlocks->CurrentRow(), 29999);
    EXPECT_EQ(RowText(form.Blocks, 29999), "q0  →  a0");
    // The label under the list shows the current block in full once it has been read.
    EXPECT_TRUE(Eventually([&] { return form.LabelBlock->text().contains("a0"); })) << "the current block, whole";
    // Regression: the current row at the bottom went out of view when the
    // list got shorter (the block shown under it grows with a longer block).
    const auto currentInView = [&] {
        // The current row counts as in view when it lies between TopRow and TopRow plus the whole
        // rows fitting the viewport height.
        const TLongListView* list = form.ListBlocks;
        return list->CurrentRow() >= list->TopRow() &&
               list->CurrentRow() < list->TopRow() + list->viewport()->height() / list->RowHeight();
    };
    EXPECT_TRUE(currentInView());
    // Shrinking the list by three rows must scroll it so the current row stays visible.
    form.ListBlocks->resize(form.ListBlocks->width(), form.ListBlocks->height() - 3 * form.ListBlocks->RowHeight());
    EXPECT_TRUE(currentInView());
    form.EditSearch->setText("q1");
    ASSERT_TRUE(Eventually([&] { return form.Blocks->State() == TRecordListModel::TState::Ready; }));
    // "q1" matches q1, q10 to q19, q100 to q199, q1000 to q1999 and q10000 to q19999, which is
    // 11111 rows, and the oldest match, q1, comes last.
    EXPECT_EQ(form.Blocks->rowCount(), 1 + 10 + 100 + 1000 + 10000);
    EXPECT_EQ(RowText(form.Blocks, form.Blocks->rowCount() - 1), "q1  →  a1");
    EXPECT_TRUE(form.LabelState->text().contains(QString::fromUtf8("Найдено блоков"))) << form.LabelState->text().toStdString();
    EXPECT_TRUE(Errors.empty());
}

// Regression: "Забыть" deleted without asking, and did nothing silently
// with nothing selected.
TEST_F(TeachingToolsTest, ForgetIsOffWithoutASelectionAndANoKeepsEverything) {
    const std::string memory = "\r\n\r\na\r\nb\r\n\r\n\r\nc\r\nd\r\n";
    WriteFile("User.mem", memory);
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    // Every confirmation is answered no, so the click must leave the file byte for byte as it was.
    form.Confirm = [](int) { return false; };
    form.show();
    ASSERT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 2; }));
    // Forget stays disabled until a row is selected and is disabled again when the selection is
    // cleared.
    EXPECT_FALSE(form.ButtonForget->isEnabled());
    Select(form.ListBlocks, 0);
    EXPECT_TRUE(form.ButtonForget->isEnabled());
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    EXPECT_EQ(Read("User.mem"), memory);
    form.ListBlocks->ClearSelection();
    EXPECT_FALSE(form.ButtonForget->isEnabled());
    // A line between blocks: the last pixel row of the first row is drawn.
    const QImage look = form.ListBlocks->viewport()->grab().toImage();
    const QRgb line = form.ListBlocks->palette().color(QPalette::Mid).rgb();
    EXPECT_EQ(look.pixel(look.width() / 2, form.ListBlocks->RowHeight() - 1), line) << "a line between blocks";
    EXPECT_NE(look.pixel(look.width() / 2, form.ListBlocks->RowHeight() - 2), line);
}

// The long list keeps its selection as ranges of rows: Shift extends from
// where a selection began, Ctrl+click takes one row out of a range or adds
// one, and "Забыть" forgets exactly the rows selected.
TEST_F(TeachingToolsTest, TheKeysAndCtrlClickSelectTheBlocksThatAreForgotten) {
    std::string memory;
    // Six blocks, q0 to q5; row r holds block 5 − r.
    for (int i = 0; i < 6; ++i) memory += "\r\n\r\nq" + std::to_string(i) + "\r\na" + std::to_string(i) + "\r\n";
    WriteFile("User.mem", memory);
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    int asked = 0;
    form.Confirm = [&](int count) {
        asked = count;
        return true;
    };
    form.show();
    // Also waits for the last row's record to be loaded, not only counted.
    ASSERT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 6 && form.Blocks->Record(5) != nullptr; }));
    TLongListView* list = form.ListBlocks;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(list->HasSelection()) << "Ctrl moves without choosing";
    // Selection maps each range's first row to its last; Shift+Up from row 5 gives 4 to 5.
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(list->Selection(), (std::map<int, int>{{4, 5}})) << "Shift extends from the current row";
    QTest::keyClick(list, Qt::Key_Home);
    // Home without Shift drops the earlier range, and three Shift+Downs from row 0 give 0 to 3.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->Selection(), (std::map<int, int>{{0, 3}}));
    // The list is at its top after Home, so row r's middle is at y = r × RowHeight + RowHeight /
    // 2.
    const auto rowMiddle = [&](int row) { return QPoint(10, row * list->RowHeight() + list->RowHeight() / 2); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowMiddle(1));
    EXPECT_EQ(list->Selection(), (std::map<int, int>{{0, 0}, {2, 3}})) << "row 1 taken out of the range";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowMiddle(4));
    EXPECT_EQ(list->Selection(), (std::map<int, int>{{0, 0}, {2, 4}})) << "row 4 joins the range beside it";
    EXPECT_EQ(list->CurrentRow(), 4);
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    // Confirm is told how many rows are selected: 1 + 3 = 4.
    EXPECT_EQ(asked, 4);
    // Rows are newest first: rows 0, 2, 3, 4 are blocks 5, 3, 2, 1.
    EXPECT_TRUE(Eventually([&] { return Read("User.mem") == "\r\n\r\nq0\r\na0\r\n\r\n\r\nq4\r\na4\r\n"; }))
        << Read("User.mem");
    EXPECT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 2; }));
    // Ctrl+A selects the two remaining rows as one range.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->Selection(), (std::map<int, int>{{0, 1}})) << "Ctrl+A: every row";
}

// The file is changed behind the window's back after it was read; Forget must then reload instead
// of deleting, and leave the file untouched.
TEST_F(TeachingToolsTest, LearnedWindowReloadsWhenTheFileChangedMeanwhile) {
    WriteFile("User.mem", "\r\n\r\na\r\nb\r\n");
    TLessons lessons("User.mem");
    TFormLearned form(lessons);
    form.SetErrorReporter(Collect);
    form.Confirm = [](int) { return true; };
    form.show();
    ASSERT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 1; }));
    WriteFile("User.mem", "\r\n\r\nA\r\nb\r\n\r\n\r\nc\r\nd\r\n");  // another running copy forgot and taught
    // Captured after the outside change, to prove the click wrote nothing.
    const std::string before = Read("User.mem");
    Select(form.ListBlocks, 0);
    QTest::mouseClick(form.ButtonForget, Qt::LeftButton);
    EXPECT_TRUE(Eventually([&] { return form.Blocks->rowCount() == 2; }));
    EXPECT_EQ(Read("User.mem"), before);
    EXPECT_TRUE(form.LabelState->text().contains(QString::fromUtf8("изменился")));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TeachingToolsTest, UnansweredPageTeachesAndRemoves) {
    // Each line of the unanswered file is a timestamp, a tab and a phrase; row 0 shows the file's
    // last line.
    WriteFile("Unanswered.txt", "2026-01-01 10:00:00\tqwzx\n2026-01-01 10:05:00\t\xD0\xBA\xD1\x82\xD0\xBE?\n");
    TUnansweredPage page;
    page.SetFile("Unanswered.txt");
    page.SetErrorReporter(Collect);
    std::string taught;
    bool teaches = false;  // the first time the teaching dialog is cancelled
    // OnTeach receives the phrase in CP1251 and returns whether it was taught; only a taught
    // phrase leaves the list.
    page.OnTeach = [&](const std::string& win) {
        taught = win;
        return teaches;
    };
    page.Reload();
    ASSERT_TRUE(Eventually([&] { return page.Phrases->rowCount() == 2 && page.ListPhrases->CurrentRow() == 0; }));
    EXPECT_TRUE(RowText(page.Phrases, 0).endsWith(QString::fromUtf8("кто?")));
    QTest::mouseClick(page.ButtonTeach, Qt::LeftButton);
    EXPECT_EQ(taught, Utf8ToCp1251("кто?"));
    EXPECT_EQ(page.Phrases->rowCount(), 2) << "not taught: it stays";
    // Regression: a phrase taught from the list stayed in it.
    teaches = true;
    QTest::mouseClick(page.ButtonTeach, Qt::LeftButton);
    // The taught phrase's line is removed and the other line stays.
    EXPECT_TRUE(Eventually([&] { return Read("Unanswered.txt") == "2026-01-01 10:00:00\tqwzx\n"; }));
    ASSERT_TRUE(Eventually([&] { return page.Phrases->rowCount() == 1 && page.ListPhrases->CurrentRow() == 0; }));
    // Remove deletes the remaining phrase without teaching it, leaving the file empty.
    QTest::mouseClick(page.ButtonRemove, Qt::LeftButton);
    EXPECT_TRUE(Eventually([&] { return Read("Unanswered.txt").empty(); }));
    EXPECT_TRUE(Eventually([&] { return page.Phrases->State() == TRecordListModel::TState::Ready; }));
    EXPECT_EQ(page.Phrases->rowCount(), 0);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TeachingToolsTest, WhyWindowShowsTheText) {
    TFormWhy form;
    // SetText takes CP1251, and the memo shows the same text as Unicode.
    form.SetText(Utf8ToCp1251("Ответ: да\n"));
    EXPECT_EQ(form.MemoWhy->toPlainText(), QString::fromUtf8("Ответ: да\n"));
    EXPECT_TRUE(form.MemoWhy->isReadOnly());
}

}  // namespace
