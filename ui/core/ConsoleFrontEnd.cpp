#include "ui/core/ConsoleFrontEnd.h"

#include <exception>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "settings/USettings.h"
#include "ui/core/ConsoleCommands.h"
#include "ui/core/ConsoleView.h"
#include "ui/core/Texts.h"
#include "ui/core/WhyText.h"

namespace {
// The console's counterpart of the window's event-handler boundary: an
// error ends the step, is reported on its own line, and the conversation
// returns to listening. A conversation step tells a failure once (then
// TTurnCycle::FailureNotice says "the same error again" in the dialog); a
// command tells its refusal every time, since it is no conversation turn.
enum class TTell { Once, EveryTime };

template <class F>
void Guarded(TTurnCycle& cycle, TConsoleView& view, std::ostream& err, F&& step, TTell tell = TTell::Once) {
    try {
        step();
        return;
    } catch (...) {
        try {
            view.FinishLine();
            const std::exception_ptr error = std::current_exception();
            const std::string text = tell == TTell::Once ? cycle.FailureNotice(error) : TTurnCycle::ErrorText(error);
            if (!text.empty()) err << VisibleText(Cp1251ToUtf8(text)) << std::endl;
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
    if (!PathTaken(logFile))
        return "Лог пуст.\n";
    TStringList lines;
    lines.SetText(ReadFileTail(logFile, kLogTailBytes).Bytes);
    std::vector<std::string> kept;
    for (const std::string& line : lines.Lines())
        if (TrimPhrase(line).size() > 0) kept.push_back(TrimPhrase(line));
    if (kept.empty()) return "Лог пуст.\n";
    std::string text;
    for (std::size_t i = kept.size() > kLogLines ? kept.size() - kLogLines : 0; i < kept.size(); ++i)
        text += VisibleText(Cp866ToUtf8(kept[i])) + "\n";
    return text;
}

// "/answer [line before |] phrase => answer", split; false when the
// phrase or the answer is missing.
bool SplitAnswer(const std::string& args, std::string& before, std::string& phrase, std::string& answer) {
    const auto arrow = args.find("=>");
    if (arrow == std::string::npos) return false;
    std::string asked = args.substr(0, arrow);
    answer = TrimPhrase(args.substr(arrow + 2));
    const auto bar = asked.find('|');
    before = bar == std::string::npos ? std::string() : TrimPhrase(asked.substr(0, bar));
    phrase = TrimPhrase(bar == std::string::npos ? asked : asked.substr(bar + 1));
    return !phrase.empty() && !answer.empty();
}

// A memory block as numbered console lines: the context lines, then the
// answer after an arrow.
std::string BlockLines(std::size_t number, const TMemoryBlock& block) {
    std::string text;
    const std::string head = std::to_string(number) + ". ";
    const std::string pad(head.size(), ' ');
    for (std::size_t k = 0; k < block.Lines.size(); ++k) {
        text += k == 0 ? head : pad;
        if (k + 1 == block.Lines.size()) text += "→ ";
        text += VisibleText(Cp866ToUtf8(block.Lines[k])) + "\n";
    }
    return text;
}

// A list the console prints a page at a time: the records of a file as
// scanned, the rows of the last /learned (all or those found) or
// /unanswered, and how far it has been printed. The numbers of /forget are
// its rows', which stay as they were listed until the list is made anew.
struct TShownList {
    std::string File;
    TRecordIndex Index;
    TRecordRows Rows;
    std::uint64_t Next = 0;  // the first row not printed yet
};

// How many records one page of the console's lists prints (/learned,
// /unanswered, /more): a screenful or so.
constexpr std::size_t kConsolePage = 25;

// Prints the next page of list (blocks numbered from 1, or unanswered
// phrases), then where it stands when there is more.
void PrintPage(std::ostream& out, TShownList& list, bool blocks) {
    std::vector<std::uint64_t> rows;
    for (std::uint64_t r = list.Next; r < list.Rows.Count() && rows.size() < kConsolePage; ++r) rows.push_back(r);
    const std::vector<TRecord> records = ReadRows(list.File, list.Index, list.Rows, rows);
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (blocks) {
            out << BlockLines(rows[k] + 1, records[k].Block);
        } else {
            const TUnanswered::TEntry e = TUnanswered::EntryOf(records[k]);
            out << VisibleText(e.When + "  " + e.Phrase) << "\n";
        }
    }
    list.Next += rows.size();
    if (list.Next < list.Rows.Count())
        out << "(Показаны " << list.Next - rows.size() + 1 << "-" << list.Next << " из " << list.Rows.Count()
            << "; дальше: /more)\n";
    out << std::flush;
}

// What the teaching-tool commands keep between lines: the last /learned
// list, which /forget numbers refer to, and the list /more goes on with.
struct TToolState {
    TShownList Learned;
    bool Listed = false;
    TShownList Unanswered;
    TShownList* Last = nullptr;
};

void AddTeachingCommands(TConsoleCommands& commands, TTurnCycle& cycle, std::ostream& out,
                         const std::shared_ptr<TToolState>& state) {
    commands.Add("answer", "/answer фраза => ответ", "научить ответу (или: /answer строка перед ней | фраза => ответ)",
                 [&cycle, &out](const std::string& args) {
                     std::string before, phrase, answer;
                     if (!SplitAnswer(args, before, phrase, answer)) {
                         out << "Напишите: /answer фраза => ответ  или  /answer строка перед ней | фраза => ответ\n"
                             << std::flush;
                         return;
                     }
                     cycle.Lessons().TeachAnswer(Utf8ToCp1251(before), Utf8ToCp1251(phrase),
                                                 Utf8ToCp1251(answer));
                     out << "Запомнил: на \"" << VisibleText(phrase) << "\" отвечаю \"" << VisibleText(answer) << "\".\n"
                         << std::flush;
                 });
    commands.Add("why", "/why", "почему последний ответ был таким", [&cycle, &out](const std::string&) {
        if (!cycle.HasHistory()) return;
        out << VisibleText(Cp1251ToUtf8(WhyText(cycle.Brain().LastReply))) << std::flush;
    });
    commands.Add("undo", "/undo", "забыть последний урок", [&cycle, &out](const std::string&) {
        out << Cp1251ToUtf8(cycle.UndoLesson()) << "\n" << std::flush;
    });
    commands.Add("learned", "/learned [текст]", "чему я научился (блоки с этим текстом), с номерами",
                 [&cycle, &out, state](const std::string& args) {
                     TShownList& l = state->Learned;
                     l.File = cycle.Lessons().FileName();
                     l.Index = cycle.Lessons().ScanBlocks();
                     l.Next = 0;
                     if (args.empty()) {
                         l.Rows = TRecordRows::All(l.Index);
                     } else {
                         l.Rows = TRecordRows();
                         SearchPages(l.File, l.Index, TLessons::Matcher(Utf8ToCp1251(args)),
                                     [&l](std::size_t page, std::uint64_t mask) { l.Rows.Add(page, mask); });
                     }
                     state->Listed = true;
                     state->Last = &l;
                     if (l.Rows.Count() == 0)
                         out << (l.Index.Count == 0 ? "Я пока ничему не научился.\n" : "Ничего не найдено.\n");
                     PrintPage(out, l, true);
                 });
    commands.Add("forget", "/forget N", "забыть блок N из последнего списка /learned",
                 [&cycle, &out, state](const std::string& args) {
                     std::size_t n = 0;
                     const bool number = !args.empty() && args.size() < 19 &&
                                         args.find_first_not_of("0123456789") == std::string::npos;
                     if (number) n = std::stoull(args);
                     const TShownList& l = state->Learned;
                     if (!number || !state->Listed || n == 0 || n > l.Rows.Count()) {
                         out << "Напишите /forget N, где N - номер блока из последнего списка /learned.\n"
                             << std::flush;
                         return;
                     }
                     const std::vector<TRecord> block = ReadRows(l.File, l.Index, l.Rows, {n - 1});
                     const auto result =
                         block.empty() ? TLessons::TForget::FileChanged : cycle.Lessons().Forget(block);
                     // Numbers of the old list no longer fit the file either way.
                     state->Listed = false;
                     if (state->Last == &state->Learned) state->Last = nullptr;
                     if (result == TLessons::TForget::Forgotten)
                         out << "Блок " << n << " забыт.\n";
                     else
                         out << "Память изменилась после /learned: ничего не забыто. Выведите список снова.\n";
                     out << std::flush;
                 });
    commands.Add("unanswered", "/unanswered", "фразы, на которые я не нашел хорошего ответа",
                 [&cycle, &out, state](const std::string&) {
                     TShownList& l = state->Unanswered;
                     l.File = cycle.UnansweredList().FileName();
                     l.Index = ScanRecords(l.File, TRecordKind::Line);
                     l.Rows = TRecordRows::All(l.Index);
                     l.Next = 0;
                     state->Last = &l;
                     if (l.Rows.Count() == 0) out << "Фраз без ответа нет.\n";
                     PrintPage(out, l, false);
                 });
    commands.Add("more", "/more", "дальше по списку /learned или /unanswered", [&out, state](const std::string&) {
        if (state->Last == nullptr)
            out << "Напишите сначала /learned или /unanswered.\n" << std::flush;
        else if (state->Last->Next >= state->Last->Rows.Count())
            out << "Это весь список.\n" << std::flush;
        else
            PrintPage(out, *state->Last, state->Last == &state->Learned);
    });
}

// The console's own commands.
void AddCommands(TConsoleCommands& commands, TTurnCycle& cycle, TSettings& settings, std::ostream& out) {
    commands.Add("help", "/help", "этот список", [&commands, &out](const std::string&) {
        out << "Команды (строка с / и буквой в начале - команда, любая другая - реплика):\n" << commands.HelpText()
            << std::flush;
    });
    commands.Add("teach", "/teach on|off", "включить или выключить обучение",
                 [&cycle, &settings, &out](const std::string& args) {
                     if (args == "on" || args == "off") {
                         const bool want = args == "on";
                         if (settings.GetTeaching() != want) cycle.ToggleTeaching();
                     } else if (!args.empty()) {
                         out << "Напишите /teach on или /teach off.\n";
                     }
                     if (!settings.GetTeaching())
                         out << "Обучение выключено.\n";
                     else if (const std::string why = cycle.TeachingPause(); !why.empty())
                         out << "Обучение включено, но приостановлено до конца работы программы: "
                             << VisibleText(Cp1251ToUtf8(why)) << ".\n";
                     else
                         out << "Обучение включено.\n";
                     out << std::flush;
                 });
    commands.Add("rules", "/rules fit|plain", "подбирать ответ точнее или как раньше (без слова: какие сейчас)",
                 [&settings, &out](const std::string& args) {
                     if (args == "fit" || args == "plain")
                         settings.SetFittingRules(args == "fit");
                     else if (!args.empty())
                         out << "Напишите /rules fit или /rules plain.\n";
                     out << (settings.GetFittingRules() ? "Правила: подбирать ответ точнее.\n"
                                                        : "Правила: обычные, как раньше.\n")
                         << std::flush;
                 });
    commands.Add("new", "/new", "начать новый диалог", [&cycle](const std::string&) { cycle.StartByHuman(); });
    commands.Add("log", "/log", "последние строки лога", [&cycle, &out](const std::string&) {
        out << LastLogLines(cycle.Options().Files.Log) << std::flush;
    });
}
}  // namespace

int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, TSettings& settings,
               const TConsoleOptions& options) {
    TTurnOptions turn;
    if (!options.Interactive) {
        turn.ThinkingMs = 0;
        turn.PartingPauseMs = 0;
        turn.Animate = false;
    }
    turn.Seed = options.Seed;
    turn.Engine = options.Engine;
    turn.Files = options.Files;

    TConsoleView view(out, settings);
    TTurnCycle cycle(view, settings, turn);
    Guarded(cycle, view, err, [&] { cycle.Create(); });
    Guarded(cycle, view, err, [&] { cycle.Activate(); });
    TConsoleCommands commands;
    AddCommands(commands, cycle, settings, out);
    AddTeachingCommands(commands, cycle, out, std::make_shared<TToolState>());
    std::string line;
    // Output that can no longer be written (a full disk, a reader gone)
    // ends the conversation like the end of input.
    while (!view.Terminated() && out) {
        if (options.Interactive) {
            const bool nick = settings.GetShowNickNames();
            out << Cp1251ToUtf8(nick ? Texts::HumanPrefix() : std::string("> ")) << std::flush;
        }
        if (!std::getline(in, line)) {
            if (options.Interactive) out << '\n';
            Guarded(cycle, view, err, [&] { cycle.Exit(); });
            break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A command is never said, whether it runs, is unknown or fails.
        if (TConsoleCommands::IsCommand(line)) {
            Guarded(
                cycle, view, err,
                [&] {
                    if (!commands.Run(line)) out << VisibleText(TConsoleCommands::UnknownText(line)) << std::flush;
                },
                TTell::EveryTime);
            continue;
        }
        view.SetInput(Utf8ToCp1251(line));
        Guarded(cycle, view, err, [&] { cycle.Say(); });
    }
    view.FinishLine();
    Guarded(cycle, view, err, [&] { cycle.Close(); });
    out.flush();
    return out ? 0 : 1;
}
