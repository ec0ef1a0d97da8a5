#pragma once
// The dialog view of the console front end: paragraphs become lines of a
// UTF-8 text stream. System messages and system replies are printed (replies
// with "С: " in front while nicknames are on); the human's own phrases are
// not echoed, since the person typed them. A paragraph's line ends when the
// next paragraph opens, so the open paragraph at the bottom prints nothing
// until it is filled.
//
// Growing text is printed as it grows (typing shows character by character);
// an erased character is taken back with backspace-space-backspace. Control
// characters are printed as their visible stand-ins (VisibleText), a tab as
// a space.
#include <iosfwd>
#include <string>

#include "ui/core/DialogView.h"

class TSettings;

// UTF-8 text as the terminal may print it: every control character but the
// tab and the line feed (C0 codes, DEL, the C1 codes U+0080..U+009F) becomes
// a visible stand-in, one character for one ("␛" for ESC, "␇" for BEL, "␡"
// for DEL, "�" for a C1 code), so that text from the files or the person
// can neither move the cursor nor change the terminal's title or colours.
std::string VisibleText(const std::string& utf8);

class TConsoleView : public TDialogView {
public:
    // settings: read for the nicknames at every change; must outlive the view.
    TConsoleView(std::ostream& out, TSettings& settings);

    int ParagraphCount() override { return Count; }
    void AddParagraph() override;
    void SetLastKind(int kind) override;
    void SetLastText(const std::string& text) override;
    std::string GetLastText() override { return Text; }
    void ProcessMessages() override;
    std::string GetStatus() override { return Status; }
    void SetStatus(const std::string& text) override { Status = text; }
    std::string TakeInput() override;
    void Terminate() override { TerminateRequested = true; }

    // The next input line (Windows-1251), taken by the next human turn.
    void SetInput(std::string text) { Input = std::move(text); }
    bool Terminated() const { return TerminateRequested; }
    // At the end of the run: ends the line of a paragraph that has printed
    // something but was never closed, and flushes.
    void FinishLine();

private:
    std::string Shown() const;  // what the last paragraph shows, Windows-1251
    void Sync();                // brings the printed line up to Shown()

    std::ostream& Out;
    TSettings& Store;
    int Count = 0;
    int Kind = 2;
    std::string Text;
    std::string Printed;  // shown characters of the last paragraph already on the stream
    std::string Status;
    std::string Input;
    bool TerminateRequested = false;
};
