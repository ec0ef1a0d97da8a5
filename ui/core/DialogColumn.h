#pragma once
// The operations that grow the dialog view and put replies out: the open
// paragraph, system messages, the three output methods with their character
// schedule, and the pause. Shared by the window and the console.
//
// Invariant kept by AddMessage: afterwards the last paragraph is empty and of
// kind 2 (the "open" paragraph into which the next text goes).
#include <cstdint>
#include <string>

class TDialogView;

// Values of the "ReplyOutputMethod" option.
enum TOutputMethod : int { omTerminal = 0, omRunningLine = 1, omSimple = 2 };

class TDialogColumn {
public:
    explicit TDialogColumn(TDialogView& view);

    // Opens a new empty paragraph (kind 2) below all others.
    void AddParagraph();
    // Puts text into the open paragraph with that kind, opens the next one
    // and processes pending messages.
    void AddMessage(const std::string& text, int kind);
    // Appends text to the last paragraph (creating one when the column is
    // empty) and gives it the kind; processes pending messages.
    void AppendToLast(const std::string& text, int kind);
    // Replaces / returns the last paragraph's text; no paragraph: nothing / "".
    void SetLastText(const std::string& text);
    std::string GetLastText();
    // Outputs one character; code 8 erases the last character instead (an
    // empty text stays empty). Processes pending messages.
    void TypeChar(unsigned char ch);

    // Shows a Windows-1251 reply by the method (0 terminal simulation,
    // 1 running line, anything else at once) and closes its paragraph as a
    // system reply. Terminal simulation draws Random(20) per character
    // (0 = a typo: the next code, typed and erased after Random(300) and
    // Random(200) ms extra), and Random(200) ms more before a space; pauses:
    // 80 ms per character (terminal), 30 ms (running line). Once the view
    // is Ending(), the rest of the reply comes out at once.
    void OutputReply(const std::string& reply, int method);

    // Pauses for ms milliseconds on Clock(); ms <= 0 returns at once. A
    // plain view handles no message meanwhile. A responsive view handles
    // its messages every kPauseSliceMs (a key typed shows that soon), and
    // the pause ends early once the view is Ending().
    void Delay(std::int64_t ms);
    static constexpr std::int64_t kPauseSliceMs = 10;

private:
    TDialogView& View;
};
