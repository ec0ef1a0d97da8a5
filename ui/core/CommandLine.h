#pragma once
// The program's command line:
//   velmora [--console] [--portable] [--seed N] [/slow] [/autochat]
//   velmora --help | --version
//   velmora --import-memory IN OUT | --export-memory IN OUT
// "--slow" and "--autochat" stand for "/slow" and "/autochat". Arguments the
// program does not know are kept for the engine's switch test and for Qt.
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
};

// Parses argv[1..]. Never throws; a bad command line gives acError.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, ending with a line break; the program adds the mode
// and the files in use (LocationsText).
std::string HelpText();

// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set and not
// empty, or QT_QPA_PLATFORM names a platform. getEnv returns nullptr for an
// unset variable.
bool HasDisplay(const std::function<const char*(const char*)>& getEnv);
