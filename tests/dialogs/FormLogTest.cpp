// The log viewer: what it reads, how it shows it, and its failures.
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "DialogsFixture.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "ui/dialogs/FormLogImpl.h"
#include "ui/dialogs/LongListView.h"
#include "ui/dialogs/RecordListModel.h"
#include "ui/dialogs/TeachingTools.h"

namespace {

std::string Cp866(const std::string& utf8) { return Utf8ToCp866(utf8); }

// LogText converts CP866 to Windows-1251, strips the blanks at both ends of each line and ends
// every line with "\n". CR LF, a lone LF and a lone CR each end one line. For example, "\r\n
// \r\n\tx\t\r\n" gives the lines "", "" and "x", so the result is "\n\nx\n".
TEST(FormLogTextTest, LinesAreConvertedTrimmedAndEndedByLineBreaks) {
    struct TCase { const char* Name; std::string Bytes; std::string Text; };
    const std::vector<TCase> cases = {
        {"empty", "", ""},
        {"speaker lines lose their blanks", Cp866("  Ч: Привет\r\n  С: Здравствуй\r\n"),
         Utf8ToCp1251("Ч: Привет\nС: Здравствуй\n")},
        {"blank and empty lines stay empty", "\r\n   \r\n\tx\t\r\n", "\n\nx\n"},
        {"last line without a break", "abc", "abc\n"},
        {"lone LF and CR end lines too", "a\nb\rc", "a\nb\nc\n"},
        {"other bytes pass unchanged", "1+1=2 [*]", "1+1=2 [*]\n"},
    };
    for (const TCase& c : cases) EXPECT_EQ(TFormLog::LogText(c.Bytes), c.Text) << c.Name;
}

// The two-style ini is written before the form is built, so the form finds styles in its store.
// The error reporter collects messages in Errors instead of showing them.
class FormLogTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteIni(TwoStylesIni);
        Form = std::make_unique<TFormLog>(Store());
        Form->SetErrorReporter([this](const std::string& m) { Errors.push_back(m); });
    }
    // The form is destroyed before the base TearDown releases the store it was given.
    void TearDown() override {
        Form.reset();
        DialogsFixture::TearDown();
    }
    std::string Text() const { return Form->RichEditLog->toPlainText().toStdString(); }

    std::unique_ptr<TFormLog> Form;
    std::vector<std::string> Errors;
};

TEST_F(FormLogTest, ShowsTheLogConvertedAndScrolledToItsEnd) {
    // The log begins with an empty line, so the shown text must begin with "\n". The 200 lines
    // make the text tall enough to need a scroll bar.
    std::string log = "\r\n";
    for (int i = 0; i < 200; ++i) log += Cp866("  Ч: Как дела " + std::to_string(i) + "?\r\n");
    log += Cp866("  С: Последняя строка\r\n\r\n");
    WriteFile("Chat.log", log);
    Form->show();
    const std::string text = Text();
    // rfind with position 0 tests for a prefix: the first record must not open the text.
    EXPECT_EQ(text.rfind("Ч: Как дела 0?\n", 0), std::string::npos);  // not at the very start
    EXPECT_EQ(text.substr(0, 1), "\n");
    EXPECT_NE(text.find("\nЧ: Как дела 0?\n"), std::string::npos);
    EXPECT_NE(text.find("\nС: Последняя строка\n\n"), std::string::npos);
    const QScrollBar* bar = Form->RichEditLog->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // characterCount includes the document's closing paragraph separator, so characterCount() - 1
    // is the position just after the last character.
    EXPECT_EQ(Form->RichEditLog->textCursor().position(),
              Form->RichEditLog->document()->characterCount() - 1);
    EXPECT_FALSE(Form->RichEditLog->textCursor().hasSelection());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FormLogTest, EmptyLogGivesEmptyText) {
    WriteFile("Chat.log", "");
    Form->show();
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FormLogTest, ReadsTheLogOfTheCurrentFolderNotTheExecutables) {
    WriteFile("Chat.log", Cp866("  Ч: здесь\r\n"));
    // Guards the test's meaning: if the two folders were the same, reading either would pass.
    ASSERT_NE(QDir::currentPath(), QCoreApplication::applicationDirPath());
    Form->show();
    EXPECT_EQ(Text(), "Ч: здесь\n");
}

TEST_F(FormLogTest, InstalledTheViewerReadTheCurrentFolderNotTheLogTheProgramWrites) {
    // Regression: installed, the program logs to its data folder, but the
    // viewer showed whatever "Chat.log" the current folder held.
    WriteFile("Chat.log", Cp866("  Ч: не тот\r\n"));
    const std::string data = Dir + "/data";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    std::ofstream(data + "/Chat.log", std::ios::binary) << Cp866("  Ч: тот\r\n");
    // SetLogFile replaces the default "Chat.log", which is resolved against the current folder.
    Form->SetLogFile(data + "/Chat.log");
    Form->show();
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
    EXPECT_EQ(Text(), "Ч: тот\n");
}

// A folder named in Windows-1251 is no UTF-8: the viewer must still open
// the very file the window appends to there.
TEST_F(FormLogTest, LogInAFolderWhoseNameIsNotUtf8IsFound) {
    // The folder name is Windows-1251 bytes handed straight to mkdir, so it is not valid UTF-8.
    // chdir into it makes the default relative log name resolve there. The test returns to Dir
    // before its checks, so later cleanup runs from a known folder.
    const std::string folder = Dir + "/" + Utf8ToCp1251("Беседы");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::ofstream(folder + "/Chat.log", std::ios::binary) << Cp866("  Ч: там\r\n");
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    Form->show();
    EXPECT_TRUE(::chdir(Dir.c_str()) == 0);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
    EXPECT_EQ(Text(), "Ч: там\n");
    // Qt cannot name this folder either, so it is removed here.
    std::remove((folder + "/Chat.log").c_str());
    ::rmdir(folder.c_str());
}

// While the window stays open, the file is not read again. Hiding and showing it again triggers a
// new read.
TEST_F(FormLogTest, LogIsReadAfreshAtEveryShowing) {
    WriteFile("Chat.log", "one\r\n");
    Form->show();
    WriteFile("Chat.log", "one\r\ntwo\r\n");
    EXPECT_EQ(Text(), "one\n");  // not again while open
    Form->hide();
    Form->show();
    EXPECT_EQ(Text(), "one\ntwo\n");
}

// The reported path is the current folder joined with "Chat.log" and made absolute. On failure,
// the text loaded at the previous showing is kept.
TEST_F(FormLogTest, MissingLogIsReportedAndTheWindowStillOpens) {
    WriteFile("Chat.log", "old\r\n");
    Form->show();
    Form->hide();
    ASSERT_EQ(std::remove((Dir + "/Chat.log").c_str()), 0);
    Form->show();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "Cannot open file " + QDir(QString::fromStdString(Dir))
                                                   .absoluteFilePath("Chat.log")
                                                   .toStdString());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Text(), "old\n");  // the previous showing's text stays
}

TEST_F(FormLogTest, TakesItsColoursFromTheLogAndPanelElements) {
    WriteFile("Chat.log", "x\r\n");
    // The expected colours show the stored colour number read with its low byte as red: the
    // panel's 0x3399FF becomes red 0xFF, green 0x99, blue 0x33.
    Settings->SetStyleIndex(1);  // Log: Verdana 8, black on white text; Panel 0x3399FF
    Form->show();
    EXPECT_EQ(Form->RichEditLog->font().family().toStdString(), "Verdana");
    EXPECT_EQ(Form->RichEditLog->font().pointSize(), 8);
    EXPECT_EQ(Form->RichEditLog->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(Form->RichEditLog->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(Form->palette().color(QPalette::Window), QColor(0xFF, 0x99, 0x33));
    EXPECT_EQ(Form->PanelButtons->palette().color(QPalette::Window), QColor(0xFF, 0x99, 0x33));
}

// At the designed width of 536, the Ok button spans x = 452 to 526 (452 + 75 - 1). That leaves a
// 10-pixel right margin, which the resize test relies on.
TEST_F(FormLogTest, LayoutAndOkButton) {
    WriteFile("Chat.log", "");
    EXPECT_EQ(Form->windowTitle().toStdString(), "Log");
    EXPECT_EQ(Form->size(), QSize(536, 347));
    EXPECT_EQ(Form->ButtonOk->text().toStdString(), "Готово");
    EXPECT_TRUE(Form->RichEditLog->isReadOnly());
    Form->show();
    EXPECT_EQ(Form->Panel->geometry(), QRect(0, 0, 536, 347));
    EXPECT_EQ(Form->PanelButtons->height(), 41);
    EXPECT_EQ(Form->PanelButtons->geometry().bottom(), Form->Panel->contentsRect().bottom());
    EXPECT_EQ(Form->ButtonOk->geometry(), QRect(452, 8, 75, 25));
    EXPECT_EQ(Form->RichEditLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    Form->hide();
    // The form is hidden first so that ShowModal opens it afresh. The zero-delay click then closes
    // it from inside the modal loop.
    QTimer::singleShot(0, Form.get(), [this] { Form->ButtonOk->click(); });
    EXPECT_EQ(Form->ShowModal(), QDialog::Accepted);
}

TEST_F(FormLogTest, ANamedPipeAsTheLogFrozeTheWindow) {
    // Opening a pipe without a writer waits for one; the viewer must refuse
    // it at once, and anything else that is not a regular file alike.
    ASSERT_EQ(::mkfifo((Dir + "/Chat.log").c_str(), 0644), 0);
    // A FIFO is refused without being opened. A directory at the same path then gets the identical
    // message, so the check covers every non-regular file, not pipes alone.
    Form->show();
    ASSERT_EQ(Errors.size(), 1u);
    const std::string path = QDir(QString::fromStdString(Dir)).absoluteFilePath("Chat.log").toStdString();
    EXPECT_EQ(Errors[0], "Cannot open file " + path + " (not a regular file)");
    EXPECT_TRUE(Form->isVisible());
    Form->hide();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    Form->show();
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[1], Errors[0]);
    ::rmdir(path.c_str());
}

TEST_F(FormLogTest, ABigLogWasReadWholeAndKeptTheWindowBusy) {
    // 3 MB of records: only the last part is shown, from a line start, after
    // a line that says how much is left out.
    std::string log;
    int n = 0;
    while (log.size() < 3 * 1024 * 1024) log += "  record " + std::to_string(n++) + "\r\n";
    WriteFile("Chat.log", log);
    Form->show();
    EXPECT_TRUE(Errors.empty());
    // The shown text ends with "\n", so split leaves an empty last element. That is why the last
    // record is at lines.size() - 2.
    const QStringList lines = Form->RichEditLog->toPlainText().split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("[Показан конец лога; начало ("))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" МБ) не показано.]"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("record ")) << lines[1].toStdString();
    EXPECT_EQ(lines[lines.size() - 2].toStdString(), "record " + std::to_string(n - 1));
    // The first line shown is whole: the record before it is the one cut off.
    const int first = lines[1].mid(7).toInt();
    const std::string before = "  record " + std::to_string(first) + "\r\n";
    const std::size_t at = log.find(before);
    ASSERT_NE(at, std::string::npos);
    // log.size() - at is the byte count from the first shown record to the end. It is at most
    // kShownBytes, but less than 40 bytes short of it. So the kShownBytes boundary fell inside the
    // record before, and the viewer moved forward to the next line start.
    EXPECT_LE(log.size() - at, TFormLog::kShownBytes);
    EXPECT_GT(log.size() - at + 40, TFormLog::kShownBytes);
}

TEST_F(FormLogTest, TheViewerKeepsTheSizeItWasLeftAt) {
    WriteFile("Chat.log", "x\r\n");
    const std::string before = IniBytes();
    QTimer::singleShot(0, Form.get(), [this] {
        Form->resize(600, 400);
        Form->ButtonOk->click();
    });
    Form->ShowModal();
    // Only the new Window section is appended; every earlier byte of the file stays as it was.
    EXPECT_EQ(Ini("Window", "LogWidth"), "600");
    EXPECT_EQ(Ini("Window", "LogHeight"), "400");
    // Only the new section was added; every other byte stays.
    EXPECT_EQ(IniBytes().substr(0, before.size()), before);
    // The Ok button follows the right edge.
    EXPECT_EQ(Form->ButtonOk->geometry().right(), 600 - (536 - 526));

    // A second form over the same store opens at the saved 600×400, which shows the size is read
    // back from the store and not only kept in memory.
    TFormLog again(Store());
    QSize shown;
    QTimer::singleShot(0, &again, [&] {
        shown = again.size();
        again.ButtonOk->click();
    });
    again.ShowModal();
    EXPECT_EQ(shown, QSize(600, 400));
}

TEST_F(FormLogTest, TheStoreItIsGivenKeepsTheSizeNotTheGlobalOne) {
    WriteFile("Chat.log", "x\r\n");
    Store().SetWindowValue("LogWidth", 600);
    Store().SetWindowValue("LogHeight", 400);
    // The global store gets a different size (700×500). The form must open at 600×400 from the
    // store it was given, and global.ini must stay byte-for-byte unchanged.
    TSettings& global = OtherGlobalStore();
    global.SetWindowValue("LogWidth", 700);
    global.SetWindowValue("LogHeight", 500);
    const std::string globalIni = ReadWholeFile(Dir + "/global.ini");
    QSize shown;
    QTimer::singleShot(0, Form.get(), [&] {
        shown = Form->size();
        Form->resize(640, 420);
        Form->ButtonOk->click();
    });
    Form->ShowModal();
    EXPECT_EQ(shown, QSize(600, 400));
    EXPECT_EQ(Ini("Window", "LogWidth"), "640");
    EXPECT_EQ(ReadWholeFile(Dir + "/global.ini"), globalIni);
}

// A saved width of 100000 is clamped to the screen's available width. A saved height of 50 is
// raised to the form's minimum height.
TEST_F(FormLogTest, ASizeKeptOnABiggerScreenStillFitsOnThisOne) {
    WriteFile("Chat.log", "x\r\n");
    Settings->SetWindowValue("LogWidth", 100000);
    Settings->SetWindowValue("LogHeight", 50);
    QSize shown;
    QTimer::singleShot(0, Form.get(), [&] {
        shown = Form->size();
        Form->ButtonOk->click();
    });
    Form->ShowModal();
    const QSize screen = Form->screen()->availableGeometry().size();
    EXPECT_EQ(shown.width(), screen.width());
    EXPECT_EQ(shown.height(), Form->minimumHeight());
}

TEST_F(FormLogTest, ControlsHaveAccessibleNamesAndDescriptions) {
    // Both the text view and the Ok button must expose a non-empty accessible name and
    // description.
    for (QWidget* w : {static_cast<QWidget*>(Form->RichEditLog), static_cast<QWidget*>(Form->ButtonOk)}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
    }
}

}  // namespace

namespace {
// The phrases model loads asynchronously. So rowsCome polls for up to 5000 ms until the model is
// Ready, has the expected number of rows and the list has selected row 0.
TEST_F(FormLogTest, TheSecondTabListsThePhrasesWithoutAnAnswerAtEveryShowing) {
    ASSERT_EQ(Form->Tabs->count(), 2);
    EXPECT_EQ(Form->Tabs->tabText(0).toStdString(), "Лог");
    EXPECT_EQ(Form->Tabs->tabText(1).toStdString(), "Без ответа");
    EXPECT_EQ(Form->Tabs->widget(1), Form->PageUnanswered);
    WriteFile("Chat.log", "");
    WriteFile("Unanswered.txt", "2026-01-02 10:00:00\tпервая\n2026-01-02 10:01:00\tвторая\n");
    std::vector<std::string> taught;
    Form->PageUnanswered->OnTeach = [&](const std::string& phrase) {
        taught.push_back(phrase);
        return false;
    };
    Form->show();
    const TRecordListModel* phrases = Form->PageUnanswered->Phrases;
    const auto rowsCome = [&](int rows) {
        return QTest::qWaitFor([&] {
            return phrases->State() == TRecordListModel::TState::Ready && phrases->rowCount() == rows &&
                   Form->PageUnanswered->ListPhrases->CurrentRow() == 0;
        }, 5000);
    };
    ASSERT_TRUE(rowsCome(2));
    // The newest entry comes first, and its time and phrase are shown joined by two spaces instead
    // of the tab used in the file.
    EXPECT_EQ(phrases->data(phrases->index(0)).toString().toStdString(), "2026-01-02 10:01:00  вторая");
    // Teach passes the selected row's phrase to OnTeach in Windows-1251. The handler returns
    // false, so the test only records what was passed.
    Form->PageUnanswered->ButtonTeach->click();
    EXPECT_EQ(taught, std::vector<std::string>{Utf8ToCp1251("вторая")});
    Form->hide();
    // The file is rewritten while the form is hidden. The next showing must read it again and show
    // the single new row.
    WriteFile("Unanswered.txt", "2026-01-02 10:02:00\tтретья\n");
    Form->show();
    ASSERT_TRUE(rowsCome(1)) << "read again at the next showing";
    EXPECT_TRUE(Errors.empty());
}
}  // namespace
