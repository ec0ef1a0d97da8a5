#pragma once
// The program's command line:
//   velmora [--console] [--portable] [--seed N] [/slow] [/autochat]
//   velmora --help | --version
//   velmora --import-memory IN OUT | --export-memory IN OUT
// "--slow" and "--autochat" stand for "/slow" and "/autochat". Arguments the
// program does not know are kept for the engine's switch test and for Qt;
// those that are not Qt's own options either are also listed in Unknown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
    enum TAction { acRun, acHelp, acVersion, acImportMemory, acExportMemory, acError };
    TAction Action = acRun;
    bool Console = false;
    bool Portable = false;  // keep the files as a portable copy does (FileLocations.h)
    std::optional<std::uint32_t> Seed;
    std::vector<std::string> Params;  // for SetParams, the "--" forms of the switches mapped
    std::string In, Out;              // files of the memory tools
    std::string Error;                // acError: what is wrong, one line
    std::vector<std::string> Unknown; // options neither the program's nor the window library's
};

// Parses argv[1..]. Never throws; a bad command line gives acError.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, ending with a line break; the program adds the mode
// and the files in use (LocationsText).
std::string HelpText();

// Whether the display a variable names can really be opened (a display
// server that is gone would make the window library abort). An empty
// function takes every named display as reachable.
struct TDisplayProbe {
    std::function<bool(const std::string& display)> X;        // the value of DISPLAY
    std::function<bool(const std::string& display)> Wayland;  // the value of WAYLAND_DISPLAY
};

// True when a window can be shown: QT_QPA_PLATFORM names a platform that
// needs no display server (offscreen, vnc ...), or DISPLAY or
// WAYLAND_DISPLAY is set, not empty, and its display opens. getEnv returns
// nullptr for an unset variable.
bool HasDisplay(const std::function<const char*(const char*)>& getEnv, const TDisplayProbe& probe = {});
