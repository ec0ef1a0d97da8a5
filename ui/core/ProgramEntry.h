#pragma once
// The program's entry, shared by the window program (ui/main.cpp) and the
// console-only one (ConsoleMain.cpp, built without Qt): the command line,
// the memory converters, the global settings store (set here only, and passed
// down to the window or the console), then the conversation in a window or in
// this terminal.
#include <functional>

#include "engine/UEngineOptions.h"
#include "ui/core/CommandLine.h"
#include "ui/core/FileLocations.h"
#include "ui/core/TurnCycle.h"

// Shows the main window on the files found and prepared, with the settings
// store, and runs its message loop; returns the exit code.
using TWindowRun = std::function<int(int argc, char** argv, const TCommandLine& cl, const TFileLocations& locations,
                                     TTurnFiles files, TSettings& settings)>;

// The engine's options from the process's parameters (SetParams): the slow
// measure with "/slow", no teaching with "/autochat" (HasParam's rules).
TEngineOptions EngineOptionsFromParams();

// Runs the program for argv and returns its exit code. With runWindow the
// conversation is in the window unless --console is given or no display is
// found by the environment and probe (said in one line on stderr); without
// it (a build without windows) it is always in the terminal.
int RunProgram(int argc, char** argv, const TWindowRun& runWindow, const TDisplayProbe& probe = {});
