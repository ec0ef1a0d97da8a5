#include "ui/core/ConsoleView.h"

#include <ostream>

#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/core/Texts.h"

TConsoleView::TConsoleView(std::ostream& out, TSettings& settings) : Out(out), Store(settings) {}

std::string TConsoleView::Shown() const {
    if (Count == 0 || Kind == 0) return {};
    std::string shown;
    if (Kind == 1 && Store.GetShowNickNames()) shown = Texts::SystemPrefix();
    shown += Text;
    std::string printable;
    printable.reserve(shown.size());
    for (const char c : shown)
        if (static_cast<unsigned char>(c) >= 32) printable += c;
    return printable;
}

void TConsoleView::Sync() {
    const std::string shown = Shown();
    std::size_t common = 0;
    while (common < shown.size() && common < Printed.size() && shown[common] == Printed[common])
        ++common;
    for (std::size_t i = common; i < Printed.size(); ++i) Out << "\b \b";
    Out << Cp1251ToUtf8(shown.substr(common));
    Printed = shown;
}

void TConsoleView::AddParagraph() {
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
    input.swap(Input);
    return input;
}
