#include "ui/core/ConsoleFrontEnd.h"

#include <exception>
#include <istream>
#include <ostream>
#include <string>

#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/core/ConsoleView.h"
#include "ui/core/Texts.h"

namespace {
// The console's counterpart of the window's event-handler boundary: an
// error ends the step, is reported on its own line, and the conversation
// returns to listening.
template <class F>
void Guarded(TTurnCycle& cycle, TConsoleView& view, std::ostream& err, F&& step) {
    try {
        step();
        return;
    } catch (...) {
        try {
            view.FinishLine();
            const std::string text = cycle.FailureNotice(std::current_exception());
            if (!text.empty()) err << Cp1251ToUtf8(text) << std::endl;
        } catch (...) {
        }
    }
    try {
        cycle.RecoverFromError();
    } catch (...) {
    }
}
}  // namespace

int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, const TConsoleOptions& options) {
    TTurnOptions turn;
    if (!options.Interactive) {
        turn.ThinkingMs = 0;
        turn.PartingPauseMs = 0;
        turn.Animate = false;
    }
    turn.Seed = options.Seed;
    turn.Engine = options.Engine;
    turn.Files = options.Files;

    TConsoleView view(out);
    TTurnCycle cycle(view, turn);
    Guarded(cycle, view, err, [&] { cycle.Create(); });
    Guarded(cycle, view, err, [&] { cycle.Activate(); });
    std::string line;
    // Output that can no longer be written (a full disk, a reader gone)
    // ends the conversation like the end of input.
    while (!view.Terminated() && out) {
        if (options.Interactive) {
            const bool nick = Settings->GetShowNickNames();
            out << Cp1251ToUtf8(nick ? Texts::HumanPrefix() : std::string("> ")) << std::flush;
        }
        if (!std::getline(in, line)) {
            if (options.Interactive) out << '\n';
            Guarded(cycle, view, err, [&] { cycle.Exit(); });
            break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        view.SetInput(Utf8ToCp1251(line));
        Guarded(cycle, view, err, [&] { cycle.Say(); });
    }
    view.FinishLine();
    Guarded(cycle, view, err, [&] { cycle.Close(); });
    out.flush();
    return out ? 0 : 1;
}
