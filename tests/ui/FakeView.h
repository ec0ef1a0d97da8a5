#pragma once
// A dialog view in memory: paragraphs as (kind, text), the state text, the
// input line, and a record of every visible change with the clock's time,
// so that tests can read what the person would have seen and when.
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ui/core/DialogView.h"

struct TFakeParagraph {
    int Kind = 2;
    std::string Text;
    bool operator==(const TFakeParagraph&) const = default;
};

struct TSnapshot {
    std::int64_t Time;  // Clock().NowMs() when the text changed
    std::string Text;   // the last paragraph's text after the change
    bool operator==(const TSnapshot&) const = default;
};

class TFakeView : public TDialogView {
public:
    int ParagraphCount() override { return static_cast<int>(Paragraphs.size()); }
    void AddParagraph() override { Paragraphs.push_back({}); }
    void SetLastKind(int kind) override {
        if (Paragraphs.empty()) return;
        Paragraphs.back().Kind = kind;
        KindChanges.push_back({Clock().NowMs(), kind});
    }
    void SetLastText(const std::string& text) override {
        if (Paragraphs.empty()) return;
        Paragraphs.back().Text = text;
        Snapshots.push_back({Clock().NowMs(), text});
    }
    std::string GetLastText() override { return Paragraphs.empty() ? "" : Paragraphs.back().Text; }
    void ProcessMessages() override {
        ++Pumps;
        if (OnPump) OnPump();
    }
    std::string GetStatus() override { return Status; }
    void SetStatus(const std::string& text) override {
        Status = text;
        StatusLog.push_back(text);
    }
    std::string TakeInput() override {
        std::string s;
        s.swap(Input);
        return s;
    }
    void Terminate() override { ++Terminations; }
    bool Ending() override { return Closed; }
    void TeachingChanged() override { ++TeachingRedraws; }
    bool Responsive() override { return Live; }
    void ReplyOut() override {
        if (OnReplyOut) OnReplyOut();
    }
    void RunAside(const std::function<void()>& work) override {
        ++AsideRuns;
        if (OnAside) OnAside();
        work();
    }

    std::vector<TFakeParagraph> Paragraphs;
    std::vector<TSnapshot> Snapshots;
    std::vector<std::pair<std::int64_t, int>> KindChanges;  // (time, kind) of every SetLastKind
    std::vector<std::string> StatusLog;
    std::string Status, Input;
    int Pumps = 0, Terminations = 0, TeachingRedraws = 0, AsideRuns = 0;
    bool Closed = false;  // the person has closed the window
    bool Live = false;    // a window's view: handles messages while it pauses and thinks
    std::function<void()> OnAside;  // runs before each work set aside (the engine's call)
    std::function<void()> OnPump;  // runs inside ProcessMessages: the person acting meanwhile
    std::function<void()> OnReplyOut;  // runs when a reply has been written out
};
