#include "ui/core/ConsoleView.h"

#include <ostream>

#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/core/Texts.h"

std::string VisibleText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\t' || c == '\n' || (c >= 32 && c != 0x7F && c != 0xC2)) {
            out += static_cast<char>(c);
        } else if (c == 0xC2) {  // U+0080..U+00BF; the C1 codes are its first 32
            // A C1 code is 0xC2 followed by 0x80..0x9F; both bytes become one U+FFFD (C2 85 gives
            // EF BF BD).
            const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
            if (next >= 0x80 && next <= 0x9F) {
                out += "\xEF\xBF\xBD";  // U+FFFD
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        } else if (c == 0x7F) {
            out += "\xE2\x90\xA1";  // U+2421
        } else {  // U+2400 + c: the control pictures
            // For c below 32, U+2400+c encodes as E2 90 (80+c): ESC (0x1B) gives E2 90 9B.
            out += "\xE2\x90";
            out += static_cast<char>(0x80 + c);
        }
    }
    return out;
}

TConsoleView::TConsoleView(std::ostream& out, TSettings& settings) : Out(out), Store(settings) {}

std::string TConsoleView::Shown() const {
    // Nothing shows before the first paragraph or while the kind is 0.
    if (Count == 0 || Kind == 0) return {};
    std::string shown;
    if (Kind == 1 && Store.GetShowNickNames()) shown = Texts::SystemPrefix();
    shown += Text;
    // One character on the screen for each byte, so that backspaces take
    // back exactly what was printed: a tab becomes a space, other controls
    // their stand-ins (Sync).
    for (char& c : shown)
        if (c == '\t') c = ' ';
    return shown;
}

void TConsoleView::Sync() {
    const std::string shown = Shown();
    std::size_t common = 0;
    // Compared in Windows-1251, one byte per character: Printed "Привет" against shown "Приве"
    // leaves common 5 and one "\b \b".
    while (common < shown.size() && common < Printed.size() && shown[common] == Printed[common])
        ++common;
    for (std::size_t i = common; i < Printed.size(); ++i) Out << "\b \b";
    Out << VisibleText(Cp1251ToUtf8(shown.substr(common)));
    Printed = shown;
}

void TConsoleView::AddParagraph() {
    // The previous line ends only if that paragraph was shown; the new one starts as kind 2,
    // empty.
    if (Count > 0 && Kind != 0) {
        Sync();
        Out << '\n';
    }
    ++Count;
    Kind = 2;
    Text.clear();
    Printed.clear();
}

void TConsoleView::FinishLine() {
    // Only a line that printed something gets a break, so no blank line is added.
    if (!Printed.empty()) Out << '\n';
    Printed.clear();
    Out.flush();
}

void TConsoleView::SetLastKind(int kind) {
    if (Count == 0) return;
    Kind = kind;
    Sync();
}

void TConsoleView::SetLastText(const std::string& text) {
    if (Count == 0) return;
    Text = text;
    Sync();
}

void TConsoleView::ProcessMessages() { Out.flush(); }

std::string TConsoleView::TakeInput() {
    std::string input;
    // The pending line is handed over once; later calls return "" until SetInput.
    input.swap(Input);
    return input;
}
