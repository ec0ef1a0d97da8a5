#pragma once
// A lesson said in a few words, for the short note the window shows in its
// status bar when something was learned or forgotten, and for the console's
// reply to "/undo". No widgets.
#include <cstddef>
#include <string>

// Longest piece of a lesson a note quotes, in characters (two fit the status
// bar of a window of the least size); a longer one is cut and ends in "...".
inline constexpr std::size_t kNoteQuoteChars = 20;

// The block's answer (its last line) and the line it answers (the line
// before, when there is one), quoted and cut to kNoteQuoteChars, as
// Windows-1251: «line before» — «answer», or «answer» alone. blockCp866 is a
// block as it stands in the user memory (empty separator lines around it are
// ignored); a block without a line gives "".
std::string LessonQuote(const std::string& blockCp866);

// "Запомнил: «...» — «...»." and "Забыл: «...» — «...»." (Windows-1251);
// "" for a block without a line.
std::string LearnedNote(const std::string& blockCp866);
std::string ForgottenNote(const std::string& blockCp866);
