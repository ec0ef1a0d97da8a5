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
// (Commands()), that works while the input line has the focus: the window
// takes its keys before the line edit can claim them for editing. Ctrl+C
// copies the text selected in the dialog (the input line's own selection
// first), Ctrl+Shift+C the whole conversation. Ctrl+Z in an empty input line
// takes back the last lesson of this run (with text in the line it is the
// line's own undo). PageUp and PageDown scroll the dialog. F10 opens a menu
// of every command, and Tab reaches the toolbar's buttons.
//
// While a reply is thought and put out the window stays live (Responsive):
// it paints and takes typing; only sending waits until the reply is out.
//
// What a turn or a teaching tool learned or forgot is said briefly in the
// left status panel and cleared kNoteMs later (on Clock()).
//
// For a screen reader the teaching button is a checkable toggle, the status
// panels offer their texts as values, and each reply, once out, gets the
// screen reader's focus (the keyboard focus stays in the input line).
//
// The window's position and size are kept in the settings (section
// "Window") when it is destroyed and taken back, fitted to a screen that
// exists now, when it is built. It has no largest size.
//
// The settings store is the one the window is given (the program entry
// passes its store); it must outlive the window. Files are used in the
// current directory.
#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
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
    // F10: the menu of every command (CommandMenu), below the toolbar.
    void ShowCommandMenu();
    QMenu* CommandMenu = nullptr;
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

    // A short note in the left status panel (plain text), cleared kNoteMs
    // later by ClearExpiredNote, which a timer runs.
    void ShowNote(const QString& text);
    // Clears the note once kNoteMs have passed on Clock() since it was
    // shown; otherwise waits again for the rest.
    void ClearExpiredNote();
    static constexpr std::int64_t kNoteMs = 5000;
    // Shows the note of the newest lesson of this run (after "Научить").
    void NoteNewestLesson();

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
    void Note(const std::string& text) override;
    void ReplyOut() override;
    // The window stays live while it thinks: the engine runs on a thread of
    // its own and the window handles its messages (paints, takes typing)
    // until the reply is there.
    bool Responsive() override { return true; }
    void RunAside(const std::function<void()>& work) override;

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
    // True for the keys of the window's commands, which the input line must
    // not take for itself.
    bool IsCommandKey(const QKeyEvent& event) const;
    void ToolbarResize();
    void BuildCommands();
    void DescribeControls();

    std::vector<TCommand> CommandList;
    std::vector<QKeySequence> CommandKeys;  // every key a window command answers to
    class QTimer* NoteTimer = nullptr;
    std::int64_t NoteShownAt = 0;
    TSettings& Store;
    std::unique_ptr<TTurnCycle> Turns;
    TParagraphColumn* Column = nullptr;
    bool Terminating = false;
    bool Destroyed = false;
};
