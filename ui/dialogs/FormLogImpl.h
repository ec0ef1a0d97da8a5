#pragma once
// The log viewer "Log": shows the conversation log "Chat.log" as readable
// text in the colours of the current style, scrolled to its newest lines.
//
// It reads the same "Chat.log" the main window writes: the one given by
// SetLogFile (the program's located log), else the one in the current
// folder. The file is read afresh at every showing (CP866 converted to the
// screen's code page, every line trimmed of codes 0..32) and not again while
// the window stays open. Of a log larger than kShownBytes only the end is
// read and shown, after a line that says how much is left out: the log is
// never rotated, and reading all of it would keep the window busy for
// seconds. A log that cannot be opened is reported as "Cannot open file
// <full path>" (anything but a regular file, a named pipe say, is refused
// so without waiting on it) and the window still opens, keeping the text of
// the previous showing.
//
// A second tab, "Без ответа", lists the phrases that got no good answer
// (TUnansweredPage), read afresh at every showing too.
//
// The viewer can be resized; its size is kept in the settings (section
// "Window") when it closes and taken back, fitted to the screen, when it is
// shown with ShowModal.
#include <QDialog>
#include <cstddef>
#include <string>

#include "ui/dialogs/DialogErrors.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TSettings;
class TUnansweredPage;

class TFormLog : public QDialog {
    Q_OBJECT
public:
    // Builds the window. Reads nothing. settings: the store of the window's
    // size and looks, which must outlive it.
    explicit TFormLog(TSettings& settings, QWidget* parent = nullptr);

    // Shows the window modally; returns QDialog::Accepted or Rejected.
    int ShowModal();
    // The log to show: the full path the turn cycle appends to. Empty (the
    // default): "Chat.log" in the current folder.
    void SetLogFile(const std::string& path);
    // Where errors of the showing go (default: a message box).
    void SetErrorReporter(TErrorReporter reporter);

    // Runs at every showing: the window colour from the "Panel" element, the
    // text area's font and colour from "Log", then the log's text, the caret
    // at its end and the end scrolled into view. Errors go to the reporter.
    void FormShow();

    // The log's lines as shown: each line of the CP866 bytes converted to
    // Windows-1251 and trimmed of codes 0..32 at both ends, each followed by
    // a line break. Empty bytes give empty text.
    static std::string LogText(const std::string& cp866Bytes);

    // How much of the log's end is shown at most: 1 MB, several thousand
    // exchanges, shown in a small fraction of a second.
    static constexpr std::size_t kShownBytes = 1024 * 1024;

    QFrame* Panel = nullptr;
    QFrame* PanelButtons = nullptr;
    QPushButton* ButtonOk = nullptr;
    QFrame* PanelLog = nullptr;
    QFrame* PanelLogInner = nullptr;
    QPlainTextEdit* RichEditLog = nullptr;
    QTabWidget* Tabs = nullptr;  // "Лог" (PanelLog) and "Без ответа" (PageUnanswered)
    TUnansweredPage* PageUnanswered = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLogFile();
    void RestoreSize();
    TSettings& Store;
    TErrorReporter Report;
    std::string LogFile;
};
