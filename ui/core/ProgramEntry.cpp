#include "ui/core/ProgramEntry.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/UHelper.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"
#include "platform/Console.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Params.h"
#include "platform/ReplaceFile.h"
#include "settings/USettings.h"
#include "ui/core/ConsoleFrontEnd.h"
#include "ui/core/DescriptorOutput.h"

namespace {
int RunMemoryTool(const TCommandLine& cl) {
    try {
        if (cl.Action == TCommandLine::acImportMemory) {
            std::cout << ImportSummary(ImportMemory(cl.In, cl.Out), cl.Out) << std::flush;
            return std::cout ? 0 : 1;
        }
        ExportMemory(cl.In, cl.Out);
        return 0;
    } catch (const EFReplaceError& e) {
        // The refusal and the system's reason: a read-only folder, a name too long...
        std::cerr << "velmora: " << e.what() << (e.Reason().empty() ? "" : ": " + e.Reason()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
}

// The console over the process's standard streams. A closed pipe makes a
// write fail instead of killing the program: the conversation then ends
// quietly with its log whole; any other failed write is reported.
int RunConsoleOnStandardOutput(TSettings& settings, const TConsoleOptions& options) {
    const TConsoleSession session;
    std::cout.flush();
    TDescriptorOutput output(StandardOutputHandle(), "standard output");
    const std::unique_ptr<std::streambuf> console = ConsoleInputBuffer();
    std::istream consoleIn(console.get());
    int code = RunConsole(console ? consoleIn : std::cin, output.Stream(), std::cerr, settings, options);
    output.Stream().flush();
    if (output.Error() != 0) {
        if (output.Error() != ClosedPipeError())
            std::cerr << "velmora: cannot write to standard output: " << SystemErrorText(output.Error(), output.SystemCode()) << '\n';
        code = 1;
    }
    return code;
}

// The exit code of a run whose whole job was to print on standard output:
// 1 with a line on standard error when the text did not get out (a full
// disk), as the conversation does.
int Flushed() {
    if (std::cout.flush()) return 0;
    std::cerr << "velmora: cannot write to standard output\n";
    return 1;
}

// The settings file is named after the window program ("velmora.ini" beside
// "velmora"); velmora-console, installed beside it, shares its files, so it
// locates them as if it were the window program in its own folder.
TFileLocations Locate(const TCommandLine& cl, bool windowProgram) {
    const std::string exe = ExecutablePath();
    const std::string as = windowProgram ? exe : JoinPath(ExtractFileDir(exe), "velmora");
    return LocateFiles(as, CurrentFolder(), cl.Portable, SystemBaseDirs());
}

// Makes the folders and the first settings, and turns what was found wrong
// into the notices the conversation shows after its banner.
TTurnFiles Prepare(const TFileLocations& locations) {
    const TPreparedFiles prepared = PrepareFiles(locations);
    TTurnFiles files;
    files.SystemMemory = locations.SystemMemory;
    files.UserMemory = locations.UserMemory;
    files.Log = locations.Log;
    files.Writable = prepared.PersonalFilesWritable;
    files.NotWritableReason = Utf8ToCp1251(prepared.NotWritableReason);
    for (const std::string& notice : prepared.Notices) files.Notices.push_back(Utf8ToCp1251(notice));
    return files;
}
}  // namespace

TEngineOptions EngineOptionsFromParams() {
    TEngineOptions options;
    options.Measure = HasParam("/slow") ? TMeasureKind::Slow : TMeasureKind::Fast;
    options.Autochat = HasParam("/autochat");
    return options;
}

int RunProgram(int argc, char** argv, const TWindowRun& runWindow, const TDisplayProbe& probe) {
    const TCommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (cl.Action) {
    case TCommandLine::acError:
        std::cerr << "velmora: " << cl.Error << "\nTry \"velmora --help\".\n";
        return 2;
    case TCommandLine::acHelp:
        std::cout << HelpText() << '\n' << LocationsText(Locate(cl, static_cast<bool>(runWindow)));
        return Flushed();
    case TCommandLine::acVersion:
        std::cout << VELMORA_VERSION << '\n';
        return Flushed();
    case TCommandLine::acImportMemory:
    case TCommandLine::acExportMemory:
        return RunMemoryTool(cl);
    case TCommandLine::acRun:
        break;
    }

    for (const std::string& unknown : cl.Unknown)
        std::cerr << "velmora: unknown option \"" << unknown << "\" ignored\n";
    SetParams(cl.Params);
    SetEngineOptions(EngineOptionsFromParams());
    const TFileLocations locations = Locate(cl, static_cast<bool>(runWindow));
    TTurnFiles files = Prepare(locations);
    Settings = new TSettings(locations.IniFile);
    int code = 0;
    const bool window =
        runWindow && !cl.Console &&
        (DesktopAlwaysThere() || HasDisplay([](const char* name) { return std::getenv(name); }, probe));
    if (window) {
        code = runWindow(argc, argv, cl, locations, std::move(files), *Settings);
    } else {
        if (runWindow && !cl.Console) std::cerr << "velmora: no display found, talking in this terminal instead.\n";
        TConsoleOptions options;
        options.Interactive = StandardInputIsTerminal();
        options.Seed = cl.Seed;
        options.Files = std::move(files);
        code = RunConsoleOnStandardOutput(*Settings, options);
    }
    delete Settings;
    Settings = nullptr;
    return code;
}
