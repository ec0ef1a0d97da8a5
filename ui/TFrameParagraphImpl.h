#pragma once
// One paragraph of the dialog view: a human reply (kind 0), a system reply
// (kind 1) or a system message (kind 2 or any other value). It shows its
// text in a read-only, frameless rich-text box that wraps at word
// boundaries (a word wider than the box breaks anywhere), in the font and
// background of its kind's style element, with "Ч: " / "С: " in front of
// replies while nicknames are on, and sizes itself to fit: 3 pixels plus one
// line height per display line, at least one line.
//
// Its text box carries an accessible name saying who speaks ("Реплика
// человека", "Реплика программы", "Сообщение программы") and, as the
// description, that name and the text.
//
// The settings (nicknames, style elements) are read afresh at every layout
// from the store the paragraph is given, which must outlive it.
#include <QFrame>
#include <QTextEdit>
#include <functional>
#include <string>

class TSettings;

class TFrameParagraph : public QFrame {
    Q_OBJECT
public:
    // An empty paragraph of kind 2, 443 x 50 until its first layout.
    explicit TFrameParagraph(TSettings& settings, QWidget* owner = nullptr);

    QFrame* Panel;       // fills the frame
    QTextEdit* RichEdit; // fills Panel; what the person sees

    // Stores the text (Windows-1251, without prefix) and lays out.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }
    // Stores the kind and lays out.
    void SetKind(int kind);
    unsigned char GetKind() const { return Kind; }

    // Lays the paragraph out at its current width: style, displayed text,
    // the last display line trimmed of characters 0..32, height. The sender
    // is ignored.
    void OnResizeHandler(QObject* sender = nullptr);
    // Lays out unless the last layout was made at the current width.
    void EnsureLaidOut();
    // Gives the focus to the parent, if there is one.
    void FrameEnter(QObject* sender = nullptr);

    // Focus entering the paragraph runs this; FrameEnter when empty.
    std::function<void()> OnEnter;
    // Runs after a layout changed the height (the column restacks).
    std::function<void(TFrameParagraph*)> OnHeightChanged;

    // Facts of the last layout.
    int DisplayLineCount() const { return Lines; }  // 0 for an empty displayed text
    int LineHeight() const { return LineHeightPx; }
    QString DisplayedText() const;                  // as the box shows it

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSettings& Store;
    std::string Text;
    unsigned char Kind = 2;
    int LaidOutWidth = -1;
    int Lines = 0;
    int LineHeightPx = 0;
};
