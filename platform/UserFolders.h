#pragma once
// The person's own folders as the system names them.
#include <string>

// The home folder of the account this process runs as, from the system's
// account database; "" when it has none (or the system keeps no such
// thing).
std::string AccountHomeFolder();

enum class TKnownFolder {
    RoamingAppData,  // settings that may follow the person between machines
    LocalAppData,    // data that stays on this machine
};
// The folder on Windows (its known folders, absolute, UTF-8); "" elsewhere,
// and when the system cannot tell.
std::string KnownFolder(TKnownFolder folder);
