// Console.h on POSIX systems: terminals speak UTF-8 bytes; SIGPIPE is what
// a write to a closed pipe would otherwise end the program with.
#include "platform/Console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

TFileHandle StandardOutputHandle() { return STDOUT_FILENO; }

int ClosedPipeError() { return EPIPE; }

TConsoleSession::TConsoleSession() { std::signal(SIGPIPE, SIG_IGN); }

TConsoleSession::~TConsoleSession() = default;

std::unique_ptr<std::streambuf> ConsoleInputBuffer() { return nullptr; }
bool DesktopAlwaysThere() { return false; }
