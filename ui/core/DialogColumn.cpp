/*
 * Implements the column operations on top of a TDialogView. Each step changes the last paragraph
 * through the view's getters and setters, then pumps the view's messages so the change shows and
 * typed input is handled. OutputReply marks the open paragraph as kind 1, feeds the reply through
 * TypeChar with pauses from Delay, and closes it with AddMessage("", 1), which opens the next
 * paragraph. Delay either sleeps outright or, for a responsive view, sleeps in slices.
 */
#include "ui/core/DialogColumn.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "ui/core/DialogView.h"

TDialogView::~TDialogView() = default;

TDialogColumn::TDialogColumn(TDialogView& view) : View(view) {}

void TDialogColumn::AddParagraph() { View.AddParagraph(); }

void TDialogColumn::AddMessage(const std::string& text, int kind) {
    AppendToLast(text, kind);
    AddParagraph();
    View.ProcessMessages();
}

void TDialogColumn::AppendToLast(const std::string& text, int kind) {
    if (View.ParagraphCount() == 0) AddParagraph();
    View.SetLastKind(kind);
    View.SetLastText(View.GetLastText() + text);
    View.ProcessMessages();
}

void TDialogColumn::SetLastText(const std::string& text) {
    if (View.ParagraphCount() > 0) View.SetLastText(text);
}

std::string TDialogColumn::GetLastText() {
    return View.ParagraphCount() > 0 ? View.GetLastText() : std::string();
}

void TDialogColumn::TypeChar(unsigned char ch) {
    std::string text = GetLastText();
    if (ch == 8) {
        if (!text.empty()) text.pop_back();
    } else {
        text += static_cast<char>(ch);
    }
    SetLastText(text);
    View.ProcessMessages();
}

void TDialogColumn::OutputReply(const std::string& reply, int method) {
    // Empty text only sets kind 1 (system reply) on the open paragraph before any character
    // arrives, making a paragraph first if the column is empty.
    AppendToLast("", 1);
    // Between two characters the paragraph holds exactly the reply's head,
    // so the rest can be appended whole when the view is closed meanwhile.
    auto cutShort = [&](std::size_t done) {
        if (!View.Ending()) return false;
        AppendToLast(reply.substr(done), 1);
        return true;
    };
    if (method == omTerminal) {
        for (std::size_t i = 0; i < reply.size() && !cutShort(i); ++i) {
            const auto ch = static_cast<unsigned char>(reply[i]);
            Delay(80);
            if (Random(20) == 0) {
                // The typo is the next byte code, so for 'a' (97) a 'b' (98) is typed and then
                // erased by code 8.
                TypeChar(static_cast<unsigned char>((ch + 1) & 0xFF));  // 255 wraps to 0
                Delay(100 + Random(300));
                TypeChar(8);
                Delay(100 + Random(200));
            }
            if (ch == ' ') Delay(Random(200));
            TypeChar(ch);
        }
    } else if (method == omRunningLine) {
        for (std::size_t i = 0; i < reply.size() && !cutShort(i); ++i) {
            Delay(30);
            TypeChar(static_cast<unsigned char>(reply[i]));
        }
    } else {
        AppendToLast(reply, 1);
    }
    AddMessage("", 1);
}

void TDialogColumn::Delay(std::int64_t ms) {
    if (ms <= 0) return;
    if (!View.Responsive()) {
        Clock().SleepMs(ms);
        return;
    }
    const std::int64_t end = Clock().NowMs() + ms;
    // left is recomputed from the clock after each slice, so time spent in ProcessMessages counts
    // toward the pause; for example, 25 ms with instant message handling sleeps 10, 10 and 5 ms.
    for (std::int64_t left = ms; left > 0 && !View.Ending(); left = end - Clock().NowMs()) {
        Clock().SleepMs(std::min(left, kPauseSliceMs));
        View.ProcessMessages();
    }
}
