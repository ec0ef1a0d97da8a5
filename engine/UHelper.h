#pragma once
// Small routines shared by the engine and the windows: the command-line
// switch test, the file append, the code-page converters and the exit test.
#include <string>

// True when a command-line parameter equals text once the ASCII letters a..z
// of both are upper-cased; every other byte must match exactly.
bool HasParam(const std::string& text);

// Appends text to the file with a single write, creating the file when it
// does not exist; adds nothing (no line break). Throws EFOpenError when the
// file cannot be opened or created and EFWriteError when the write fails or
// falls short, so a failure never passes as success.
void AppendToFile(const std::string& fileName, const std::string& text);

// CP866 -> Windows-1251 and back, byte for byte (lengths stay equal). Every
// character both pages hold maps to its counterpart; a character the target
// page lacks becomes a one-byte ASCII stand-in (quotes '"', dashes '-', the
// ellipsis '.', box lines '-', '|' or '+', anything else '?').
std::string DosToWin(const std::string& text);
std::string WinToDos(const std::string& text);

// True for an empty phrase, for "bye", "exit" or "abort" as a whole (ASCII
// letters in any case), and for any phrase containing "[exit]". Not trimmed.
bool IsExitPhrase(const std::string& phrase);
