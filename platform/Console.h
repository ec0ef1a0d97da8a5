#pragma once
// The process's standard streams as a conversation in a terminal uses
// them: UTF-8 text both ways. Where standard input or output is the
// system's console (Windows), text goes in and out as characters
// (ReadConsoleW, WriteConsoleW through FileWrite), whatever the console's
// code page; pipes and files carry the bytes as they are.
#include <memory>
#include <streambuf>

#include "platform/FileCalls.h"

// True when standard input is a terminal (a person types), not a pipe or a
// file.
bool StandardInputIsTerminal();

// The handle of standard output, for FileWrite.
TFileHandle StandardOutputHandle();

// The errno of a write to a pipe that nobody reads any more.
int ClosedPipeError();

// A write to a pipe that nobody reads fails (ClosedPipeError) instead of
// ending the program. For the life of the object.
//
// Also, on Windows, Ctrl+C, Ctrl+Break and the closing of the console
// window end the conversation the way the end of input does, with its log
// complete: the read in progress ends, and when the window closes the
// system is held off (for the few seconds it allows) until this object
// goes.
class TConsoleSession {
public:
    TConsoleSession();
    ~TConsoleSession();
    TConsoleSession(const TConsoleSession&) = delete;
    TConsoleSession& operator=(const TConsoleSession&) = delete;
};

// The stream buffer to read standard input through: on a Windows console
// one that reads characters and gives them as UTF-8 (line breaks as
// typed, "\r\n"); nullptr where standard input's own bytes serve (std::cin).
std::unique_ptr<std::streambuf> ConsoleInputBuffer();

// True where every program runs on a desktop (Windows): a window program
// never needs to look for a display there.
bool DesktopAlwaysThere();
