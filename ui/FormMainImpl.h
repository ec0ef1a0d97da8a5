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
// Requires the global Settings. Files are used in the current directory.
#include <QDialog>
#include <QFrame>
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

class TFrameParagraph;
class TParagraphColumn;
class TStatusBar;

class TFormMain : public QWidget, public TDialogView {
    Q_OBJECT
public:
    // Reports an error's text (UTF-8) to the person.
    using TErrorReporter = std::function<void(const std::string& text)>;

    // Builds the window and runs FormCreate. options go to the turn cycle
    // (tests replace the engine there); reportError replaces the modal
    // message box that reports errors by default.
    explicit TFormMain(TTurnOptions options = {}, TErrorReporter reportError = {}, QWidget* parent = nullptr);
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
    void SpeedButtonExitClick();
    void SpeedButtonTeachingClick();
    void SpeedButtonStartBySystemClick();
    void SpeedButtonStartByHumanClick();
    void StatusBarResize();
    void PanelInputResize();

    // The three dialogs, shown modally; each returns QDialog::Accepted or
    // QDialog::Rejected. Empty: the button does nothing.
    std::function<int()> ShowOptions, ShowLog, ShowAbout;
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
    void BuildComponents();
    QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& hint, int x,
                                const QString& glyph);
    void ApplySizeLimits();
    void ToolbarResize();

    std::unique_ptr<TTurnCycle> Turns;
    TParagraphColumn* Column = nullptr;
    bool Terminating = false;
    bool Destroyed = false;
};
