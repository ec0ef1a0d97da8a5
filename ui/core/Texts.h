#pragma once
// The program's own texts that the turn cycle and the front ends share, as
// Windows-1251 bytes (the screen's code page).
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

// Bracketed system messages (plain ASCII).
inline constexpr const char* SystemStarts = "[* System starts new dialog *]";
inline constexpr const char* HumanStarts = "[* Human starts new dialog *]";
inline constexpr const char* Disconnecting = "[* Disconnecting... *]";
}  // namespace Texts
