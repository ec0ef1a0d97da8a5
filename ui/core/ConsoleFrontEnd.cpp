#include "ui/core/ConsoleFrontEnd.h"

#include <exception>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "settings/USettings.h"
#include "ui/core/ConsoleCommands.h"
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
// How many lines "/log" prints, and how much of the log's end it reads for
// them (far more than 20 records need; a huge log is never read whole).
constexpr std::size_t kLogLines = 20;
constexpr std::size_t kLogTailBytes = 64 * 1024;

// The last lines of the log that are not blank, as UTF-8 text.
std::string LastLogLines(const std::string& logFile) {
    std::error_code ec;
    if (std::filesystem::symlink_status(logFile, ec).type() == std::filesystem::file_type::not_found)
        return "Лог пуст.\n";
    TStringList lines;
    lines.SetText(ReadFileTail(logFile, kLogTailBytes).Bytes);
    std::vector<std::string> kept;
    for (const std::string& line : lines.Lines())
        if (TrimPhrase(line).size() > 0) kept.push_back(TrimPhrase(line));
    if (kept.empty()) return "Лог пуст.\n";
    std::string text;
    for (std::size_t i = kept.size() > kLogLines ? kept.size() - kLogLines : 0; i < kept.size(); ++i)
        text += Cp866ToUtf8(kept[i]) + "\n";
    return text;
}

// The console's own commands.
void AddCommands(TConsoleCommands& commands, TTurnCycle& cycle, std::ostream& out) {
    commands.Add("help", "/help", "этот список", [&commands, &out](const std::string&) {
        out << "Команды (любая другая строка - реплика):\n" << commands.HelpText() << std::flush;
    });
    commands.Add("teach", "/teach on|off", "включить или выключить обучение", [&cycle, &out](const std::string& args) {
        if (args == "on" || args == "off") {
            const bool want = args == "on";
            if (Settings->GetTeaching() != want) cycle.ToggleTeaching();
        } else if (!args.empty()) {
            out << "Напишите /teach on или /teach off.\n";
        }
        out << (Settings->GetTeaching() ? "Обучение включено.\n" : "Обучение выключено.\n") << std::flush;
    });
    commands.Add("new", "/new", "начать новый диалог", [&cycle](const std::string&) { cycle.StartByHuman(); });
    commands.Add("log", "/log", "последние строки лога", [&cycle, &out](const std::string&) {
        out << LastLogLines(cycle.Options().Files.Log) << std::flush;
    });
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
    TConsoleCommands commands;
    AddCommands(commands, cycle, out);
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
        bool command = false;
        Guarded(cycle, view, err, [&] { command = commands.Run(line); });
        if (command) continue;
        view.SetInput(Utf8ToCp1251(line));
        Guarded(cycle, view, err, [&] { cycle.Say(); });
    }
    view.FinishLine();
    Guarded(cycle, view, err, [&] { cycle.Close(); });
    out.flush();
    return out ? 0 : 1;
}
