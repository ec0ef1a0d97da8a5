#pragma once
// The per-user base folders of the XDG base-directory rules, read from the
// environment without Qt (the console front end needs them before, or
// without, any application object).
//
//   XDG_CONFIG_HOME  settings           default ~/.config
//   XDG_DATA_HOME    a person's data    default ~/.local/share
//   XDG_DATA_DIRS    shipped data, in order of preference
//                                        default /usr/local/share:/usr/share
//
// A value that is unset, empty or not an absolute path counts as unset, and
// a relative entry of XDG_DATA_DIRS is skipped, as the rules ask. The home
// folder is $HOME when that is absolute, else the account's home from the
// password database.
//
// On Windows the system's known folders serve instead: the settings in the
// roaming application data (they may follow the person between machines),
// the learned memory and the log in the local one (memories grow large and
// must not roam), under "Velmora"; no shared data folders (the program's
// own installation folder serves, see FileLocations.h).
#include <functional>
#include <string>
#include <vector>

struct TBaseDirs {
    std::string ConfigHome;
    std::string DataHome;
    std::vector<std::string> DataDirs;  // never empty under the XDG rules; empty on Windows
    std::string Folder = "velmora";     // the program's folder in ConfigHome and DataHome
};

// getEnv returns nullptr for an unset variable. Paths come back without a
// trailing slash.
TBaseDirs XdgBaseDirs(const std::function<const char*(const char*)>& getEnv);

// The Windows folders from the known folders' paths.
TBaseDirs KnownFolderBaseDirs(const std::string& roamingAppData, const std::string& localAppData);

// The folders of this system: the known folders where the system has them
// (Windows), else the XDG rules over the process's environment.
TBaseDirs SystemBaseDirs();
