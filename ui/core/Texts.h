#pragma once
// The program's own texts that the turn cycle and the front ends share, as
// Windows-1251 bytes (the screen's code page).
#include <cstddef>
#include <cstdint>
#include <string>

namespace Texts {
// States of the window, shown in the middle status panel. The state text is
// also the busy flag: only Listening() means "not busy".
const std::string& Listening();  // " Слушаю."
const std::string& Thinking();   // " Думаю..."
const std::string& Writing();    // " Пишу..."

// Teaching texts of the right status panel.
const std::string& TeachingOn();   // " Выполняется обучение."
const std::string& TeachingOff();  // " Обучение отключено."

// Nickname prefixes of replies: a Cyrillic letter, a colon and a space.
const std::string& HumanPrefix();   // "Ч: "
const std::string& SystemPrefix();  // "С: "

// Log record heads: two spaces and the prefix.
const std::string& HumanRecord();   // "  Ч: "
const std::string& SystemRecord();  // "  С: "

// The one-line banner shown when the window opens.
const std::string& Banner();

// Notices of the turn cycle (Windows-1251). path is the file's full path
// and reason the system's wording of the failure, both Windows-1251.
std::string PhraseCut(std::size_t limit);  // a phrase cut to limit characters
std::string LogSuspended(const std::string& path, const std::string& reason);
std::string TeachingSuspended(const std::string& path, const std::string& reason);
std::string UnansweredSuspended(const std::string& path, const std::string& reason);
// The user memory could not be read for a reply: replies go on without it.
std::string UserMemoryUnread(const std::string& path, const std::string& reason);
// The person's wording (Windows-1251, small first letter) of why a file
// operation failed: the system's error code, else a reason the platform
// gives in words ("not a regular file", "read-only file", "read-only
// folder", "locked by another running copy"), else fallback as it is.
std::string Reason(int error, const std::string& detail, const std::string& fallback);
// "<path>: <reason>", for a sentence that says why something rests.
std::string FileReason(const std::string& path, const std::string& reason);
// What "forget the last lesson" did when it removed nothing (a lesson
// removed is named by ForgottenNote, LessonNote.h).
const std::string& LessonFileChanged();  // the memory no longer ends with the lesson: nothing removed
const std::string& NoLessonToUndo();
std::string TornFile(const std::string& path);  // a file not ending with a line end
// A memory file with a NUL byte at offset (bytes from its start): what is
// after it is never read, and the command that mends it.
std::string NulInMemory(const std::string& path, std::uint64_t offset);
// A lesson not taken because it would land after such a byte.
std::string LessonHidden(const std::string& path, std::uint64_t offset);
std::string FileFailed(const std::string& path, const std::string& reason);
const std::string& OutOfMemory();
std::string UnexpectedError(const std::string& detail);
const std::string& SameErrorAgain();  // a failure already reported comes back

// Bracketed system messages (plain ASCII).
inline constexpr const char* SystemStarts = "[* System starts new dialog *]";
inline constexpr const char* HumanStarts = "[* Human starts new dialog *]";
inline constexpr const char* Disconnecting = "[* Disconnecting... *]";
}  // namespace Texts
