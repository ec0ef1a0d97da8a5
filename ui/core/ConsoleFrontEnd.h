#pragma once
// The console front end: the turn cycle of the main window in a text
// terminal. Input lines are UTF-8 (a character Windows-1251 lacks becomes
// "?"); everything printed is UTF-8. The end of input ends the program like
// the exit button. An error is printed to err as its own line and the
// conversation goes on.
//
// The settings store is the caller's (the program entry passes its store).
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "ui/core/TurnCycle.h"

struct TConsoleOptions {
    // With a person at a terminal: thinking time, typing by the chosen
    // output method, the parting pause and a prompt. Driven by a pipe: none.
    bool Interactive = false;
    std::optional<std::uint32_t> Seed;
    TReplyEngine Engine;  // empty: MakeReply
    TTurnFiles Files;
};

// Runs the conversation until an exit phrase, the end of input or a failed
// write to out; returns the process exit code (0, or 1 when out failed).
int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, TSettings& settings,
               const TConsoleOptions& options);
