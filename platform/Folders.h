#pragma once
// Folders for the program's own files: made when missing, checked for use.
#include <string>

// Makes the folder and its missing parents (each new one with mode 0700,
// private to the person). Returns "" when the folder exists afterwards and
// the program may create files in it, else the system's reason
// ("Permission denied", "Not a directory" ...).
std::string MakeFolder(const std::string& dir);

// True when the program may create and remove files in the folder: it has
// a write bit (read-only by its own attributes, for the superuser too) and
// the system lets this process write there.
bool IsWritableFolder(const std::string& dir);
