#pragma once
// The windows of the teaching tools: "Научить ответу" (teach an answer
// directly), "Почему так?" (where the last reply came from), "Чему я
// научился" (the blocks of the user memory, searched and forgotten) and the
// page "Без ответа" (phrases answered weakly) of the log viewer. The rules
// live in ui/core (TLessons, TUnanswered, WhyText); these only show them.
// Errors go to the error reporter; no exception leaves a handler.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/core/Lessons.h"
#include "ui/core/Unanswered.h"
#include "ui/dialogs/DialogErrors.h"

class QLabel;
class QLineEdit;
class TLongListView;
class TRecordListModel;
class QPlainTextEdit;
class QPushButton;

// Windows-1251 bytes and Qt's text, at the widget boundary of these windows.
QString WinText(const std::string& win);
std::string TextWin(const QString& text);

class TFormTeach : public QDialog {
    Q_OBJECT
public:
    explicit TFormTeach(TLessons& lessons, QWidget* parent = nullptr);
    void SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }
    // Empties the fields, puts phrase (Windows-1251) into "Когда мне
    // говорят:" and the cursor into the field still to fill.
    void Prefill(const std::string& phraseWin);
    // "Научить": appends the block and closes; an empty phrase or answer
    // is said in the dialog, which stays open; a file error is reported.
    void ButtonTeachClick();

    QLineEdit* EditBefore = nullptr;
    QLineEdit* EditPhrase = nullptr;
    QLineEdit* EditAnswer = nullptr;
    QLabel* LabelHint = nullptr;
    QPushButton* ButtonTeach = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    TLessons& Lessons;
    TErrorReporter Report;
};

class TFormWhy : public QDialog {
    Q_OBJECT
public:
    explicit TFormWhy(QWidget* parent = nullptr);
    // Shows the text (Windows-1251) of WhyText.
    void SetText(const std::string& win);
    QPlainTextEdit* MemoWhy = nullptr;
    QPushButton* ButtonOk = nullptr;
};

class TFormLearned : public QDialog {
    Q_OBJECT
public:
    explicit TFormLearned(TLessons& lessons, QWidget* parent = nullptr);
    void SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }
    // Lists the blocks that match the search box, newest first: the newest
    // at once, the rest as the memory is read (off the window's thread).
    // rescan: the memory may have changed since it was last read.
    void Reload(bool rescan = true);
    // "Забыть" (enabled only while blocks are selected): asks once, through
    // Confirm, whether to forget the selected blocks, then removes them off
    // the window's thread and lists the memory again; when the file changed
    // since it was listed, nothing is forgotten and the list says so.
    void ButtonForgetClick();
    // Asks whether to forget count blocks; true: forget. By default a
    // question box ("Да" / "Нет", "Нет" the default).
    std::function<bool(int count)> Confirm;
    // The most blocks forgotten at once.
    static constexpr int kMostForgotten = 10000;

    QLineEdit* EditSearch = nullptr;
    TLongListView* ListBlocks = nullptr;  // one line a block; its tooltip and LabelBlock show it whole
    TRecordListModel* Blocks = nullptr;
    QLabel* LabelBlock = nullptr;  // the current block, every line
    QLabel* LabelState = nullptr;
    QPushButton* ButtonForget = nullptr;
    QPushButton* ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowState();
    void ShowCurrent();
    TLessons& Lessons;
    TErrorReporter Report;
    QString Note;  // said before the state until the next listing (a forget refused, say)
};

class TUnansweredPage : public QWidget {
    Q_OBJECT
public:
    explicit TUnansweredPage(QWidget* parent = nullptr);
    void SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }
    // The list to show (set before Reload).
    void SetFile(const std::string& fileName);
    // Called with the selected phrase (Windows-1251) by "Научить ответу…";
    // returns true when the phrase was taught, which drops it from the list.
    std::function<bool(const std::string& phraseWin)> OnTeach;
    // Lists the phrases newest first: the newest at once, the rest as the
    // file is read (off the window's thread).
    void Reload();
    void ButtonTeachClick();
    // "Убрать": drops the selected line from the file (off the window's
    // thread), then lists it again.
    void ButtonRemoveClick();

    TLongListView* ListPhrases = nullptr;
    TRecordListModel* Phrases = nullptr;
    QLabel* LabelState = nullptr;
    QPushButton* ButtonTeach = nullptr;
    QPushButton* ButtonRemove = nullptr;

private:
    void Remove(const TRecord& record);
    void ShowState();
    TUnanswered File{"Unanswered.txt"};
    TErrorReporter Report;
    QString Note;
    int WantedRow = 0;  // the row made current when the rows come in; -1: none
};
