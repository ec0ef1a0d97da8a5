#pragma once
// The main window: toolbar, the dialog view, the input line and the status
// bar, around the turn cycle (TTurnCycle) that it shares with the console
// front end. The middle status panel holds the state text, which is also
// the busy flag: while it is not " Слушаю." every handler that could start
// a turn, a dialog or another window does nothing.
//
// Every event handler is an error boundary: an exception from the files or
// the settings ends the handler, its text is reported (ReportError, a
// message box by default) and the window returns to listening.
//
// Every toolbar command also has a keyboard shortcut, shown in its tooltip
// (Commands()); Ctrl+C copies the text selected in the dialog (the input
// line's own selection first), Ctrl+Shift+C the whole conversation.
// Ctrl+Z in an empty input line takes back the last lesson of this run
// (with text in the line it is the line's own undo).
//
// The window's position and size are kept in the settings (section
// "Window") when it is destroyed and taken back, put on a screen that
// exists now, when it is built.
//
// The settings store is the one the window is given (the program entry
// passes its store); it must outlive the window. Files are used in the
// current directory.
#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Glyphs.h"
#include "ui/core/DialogView.h"
#include "ui/core/TurnCycle.h"

class QMenu;
class TFrameParagraph;
class TParagraphColumn;
class TStatusBar;

class TFormMain : public QWidget, public TDialogView {
    Q_OBJECT
public:
    // Reports an error's text (UTF-8) to the person.
    using TErrorReporter = std::function<void(const std::string& text)>;

    // Builds the window and runs FormCreate. settings go to the turn cycle
    // and the paragraphs too; options go to the turn cycle (tests replace
    // the engine there); reportError replaces the modal message box that
    // reports errors by default.
    explicit TFormMain(TSettings& settings, TTurnOptions options = {}, TErrorReporter reportError = {},
                       QWidget* parent = nullptr);
    // Runs FormDestroy (once).
    ~TFormMain() override;

    // Components, in their order of declaration.
    QFrame* Panel;
    QFrame* PanelCenter;
    QFrame* PanelDialog;
    QFrame* PanelInput;
    QLineEdit* Edit;
    TStatusBar* StatusBar;
    QFrame* PanelToolbar;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButtonTeaching;
    QToolButton* SpeedButtonStartBySystem;
    QToolButton* SpeedButtonExit;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButtonAbout;
    TImageList ImageList;  // 0: teaching on, 1: teaching off
    QLabel* PanelDialogInner;
    QToolButton* SpeedButton2;
    QScrollArea* ScrollBox;
    QToolButton* SpeedButtonStartByHuman;
    QToolButton* SpeedButtonSay;
    // The teaching tools: teach an answer, and why this reply. The teach
    // button's menu also holds "Чему я научился" and "Забыть последний урок"
    // (the toolbar has no room for more buttons at the smallest width).
    QToolButton* SpeedButtonTeach;
    QToolButton* SpeedButtonWhy;
    QAction* ActionLearned;
    QAction* ActionUndoLesson;

    // A toolbar command as the keyboard reaches it.
    struct TCommand {
        QToolButton* Button;
        QKeySequence Keys;
    };
    const std::vector<TCommand>& Commands() const { return CommandList; }

    // The dialog's paragraphs, oldest first; the last is the open one.
    const std::vector<TFrameParagraph*>& Paragraphs() const;
    TTurnCycle& Cycle() { return *Turns; }

    // Gives the keyboard focus to the input line.
    void FormSetFocus();
    // Applies the current style: teaching glyph, colours of the window, the
    // dialog area and the input line, and lays out every paragraph again.
    void FormApplySettings();
    // Shows the teaching state on its button and in panel 2: the stored one,
    // or off while the turn cycle has teaching suspended.
    void SpeedButtonTeachingRedraw();

    // Event handlers.
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void SpeedButtonSayClick();
    void FormProcessKey(int key);  // key: the character code; 13 is Enter
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButtonAboutClick();
    void SpeedButton5Click();
    void SpeedButtonExitClick();
    void SpeedButtonTeachingClick();
    void SpeedButtonStartBySystemClick();
    void SpeedButtonStartByHumanClick();
    void SpeedButtonTeachClick();
    void SpeedButtonWhyClick();
    void SpeedButtonLearnedClick();
    // Ctrl+Z with an empty input line: "Забыть последний урок", its result
    // said in the left status panel.
    void UndoLessonClick();
    void StatusBarResize();
    void PanelInputResize();

    // The text selected in a paragraph of the dialog (the one selected
    // last), or "" when none is.
    QString SelectedDialogText() const;
    // The conversation as plain text: each paragraph as shown, one line
    // each, without the empty paragraph still open at the bottom.
    QString ConversationText() const;
    // Put them on the clipboard (nothing when they are empty).
    void CopySelection();
    void CopyConversation();
    // The context menu of a paragraph (the caller runs and deletes it): the
    // text box's own, and on the newest reply of the program also
    // "Почему так?" (object name "ActionWhy"), which runs SpeedButtonWhyClick.
    QMenu* ParagraphMenu(TFrameParagraph* paragraph);
    // Scrolls the dialog so that its newest paragraph is in view.
    void ShowNewest();

    // Keys of section "Window" that hold the main window's place.
    static constexpr const char* kPlaceKeys[4] = {"Left", "Top", "Width", "Height"};
    // Writes the window's position and size to the settings, where they
    // changed; a refused write is told on stderr (the place is a convenience,
    // never worth an error box at exit).
    void SavePlace();
    // Takes the kept position and size back, on a screen of now. Nothing
    // when none are kept.
    void RestorePlace();
    // The three dialogs, shown modally; each returns QDialog::Accepted or
    // QDialog::Rejected. Empty: the button does nothing.
    std::function<int()> ShowOptions, ShowLog, ShowAbout, ShowManual;
    // The teaching tools' windows, likewise: "Научить ответу" with the phrase
    // field prefilled (Windows-1251, "" for none), "Почему так?" with the text
    // to show (Windows-1251), "Чему я научился".
    std::function<int(const std::string& phraseWin)> ShowTeach;
    std::function<int(const std::string& whyWin)> ShowWhy;
    std::function<int()> ShowLearned;
    // Reports errors; by default a modal message box with the text.
    TErrorReporter ReportError;
    // True once the program has been asked to end (also by closing the
    // window, which ends the program once control is back in the loop).
    bool TerminateRequested() const { return Terminating; }

    // The dialog view for the turn cycle.
    int ParagraphCount() override;
    void AddParagraph() override;
    void SetLastKind(int kind) override;
    void SetLastText(const std::string& text) override;
    std::string GetLastText() override;
    void ProcessMessages() override;
    std::string GetStatus() override;
    void SetStatus(const std::string& text) override;
    std::string TakeInput() override;
    void Terminate() override;
    bool Ending() override { return Terminating; }
    void TeachingChanged() override { SpeedButtonTeachingRedraw(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    template <class F>
    void Guarded(F&& handler);
    // The teaching tools' boundary: a refusal is reported every time it
    // happens (never folded into "the same error again"), and the window
    // goes on listening.
    template <class F>
    void ToolGuarded(F&& handler);
    void BuildComponents();
    QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& hint, int x,
                                const QString& glyph);
    void ApplySizeLimits();
    void ToolbarResize();
    void BuildCommands();
    void DescribeControls();

    std::vector<TCommand> CommandList;
    TSettings& Store;
    std::unique_ptr<TTurnCycle> Turns;
    TParagraphColumn* Column = nullptr;
    bool Terminating = false;
    bool Destroyed = false;
};
