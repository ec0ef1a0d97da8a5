#pragma once
// Where the program keeps its four files, by one of two rules:
//
// Portable: the executable's folder holds velmora.ini and can be written to,
//   or the program was started with --portable. The settings are that ini
//   beside the executable; User.mem and Chat.log are in the current folder,
//   and so is Chat.mem, or else the one beside the executable.
// Read-only copy: the executable's folder holds velmora.ini but cannot be
//   written to (a copy on a read-only medium or in a folder of another
//   account), and no --portable. The files beside the program are still
//   used: Chat.mem beside it is the first place looked at, and its
//   velmora.ini is the default the person's settings start from; what must
//   be written goes where an installed copy writes it (below). One short
//   notice says where.
// Installed: otherwise. The settings are $XDG_CONFIG_HOME/velmora/velmora.ini,
//   copied on the first start, byte for byte, from the installed default
//   velmora.ini; User.mem and Chat.log are in $XDG_DATA_HOME/velmora/ (made
//   with mode 0700); Chat.mem is the first found of $XDG_DATA_HOME/velmora/
//   (a person's own), each $XDG_DATA_DIRS entry + /velmora/, and the share
//   folder of the executable's own prefix (<prefix>/bin/velmora reads
//   <prefix>/share/velmora/, so a copy installed anywhere finds its data).
//   The default settings are looked for in the same shipped folders.
//   On Windows the base folders are the known folders (BaseDirs.h): the
//   settings in %APPDATA%\Velmora\, User.mem and Chat.log in
//   %LOCALAPPDATA%\Velmora\; the installer lays the programs out as a prefix
//   (<install>\bin\, <install>\share\velmora\), so the same rule finds the
//   shipped Chat.mem and default settings.
//
// Nothing is ever moved or deleted; the files of the other mode stay where
// they are. Every path handed on is absolute, so the engine and the settings
// store never depend on the current folder.
#include <string>
#include <vector>

#include "ui/core/BaseDirs.h"

enum class TFileMode { Portable, ReadOnlyCopy, Installed };

struct TFileLocations {
    TFileMode Mode = TFileMode::Portable;
    std::string IniFile, SystemMemory, UserMemory, Log;
    // The places Chat.mem was looked for, in order; SystemMemory is the first
    // that is a regular file, or the first place when none is.
    std::vector<std::string> MemorySearched;
    bool SystemMemoryFound = false;
    // The executable's folder (every mode).
    std::string ProgramDir;
    // Installed and read-only copy: the folders of the person's settings and files,
    // the places the default settings were looked for and the one found
    // ("" when none was).
    std::string ConfigDir, DataDir;
    std::vector<std::string> DefaultIniSearched;
    std::string DefaultIni;
};

// True when the folder of exePath holds the executable's settings file (a
// regular file) and the folder can be written to.
bool IsPortableFolder(const std::string& exePath);

// Decides the mode and the paths. Only looks at the file system (which files
// exist, whether the executable's folder is writable); changes nothing.
TFileLocations LocateFiles(const std::string& exePath, const std::string& currentDir, bool portable,
                           const TBaseDirs& base);

// What the start of the program made of the locations.
struct TPreparedFiles {
    // Each problem found, once, as one Russian sentence or two (UTF-8):
    // Chat.mem found nowhere, a folder that cannot be made or written, the
    // default settings missing or unreadable.
    std::vector<std::string> Notices;
    // False when the folder of User.mem and Chat.log cannot be made or
    // written: the program then talks without a log and without teaching.
    bool PersonalFilesWritable = true;
    // Why not (UTF-8): the folder's full path and the system's reason.
    std::string NotWritableReason;
};

// Installed mode and read-only copy: makes the two folders (missing parents too, mode 0700)
// and, when the settings file does not exist yet, copies the default
// settings into it (a default that cannot be read, or that has neither a
// [Main] nor a [StyleList] section, is not copied: the program starts with
// its built-in defaults). Every mode: reports a Chat.mem that is missing
// or empty (0 bytes) the same way, and removes the program's own stale
// temporary copies of the settings, User.mem and Unanswered.txt
// (RemoveStaleTemporaries). Never throws for what it finds on disk.
TPreparedFiles PrepareFiles(const TFileLocations& files);

// The mode and the four paths, one per line, for --help (English) and for
// the About box (Russian), UTF-8, each line ending with a line break.
std::string LocationsText(const TFileLocations& files);
std::string LocationsTextRu(const TFileLocations& files);
