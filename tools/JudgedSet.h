#pragma once
// The judged conversation set (tests/data/judged/*.txt, format in its
// README.md): exchanges, each with the lines before it and what counts as
// a fitting reply, and direct lessons with the questions that must bring
// them back. This reads the set; Judge.h measures replies against it.
#include <string>
#include <vector>

struct TJudgedLine {
    bool Human = true;  // "Ч:" (the person) or "С:" (the program)
    std::string Text;   // UTF-8, trimmed
};

struct TJudgedExchange {
    std::string Kind;
    std::string Where;                // "file.txt:line" of its first line
    std::vector<TJudgedLine> Dialog;  // oldest first; the last is the person's
    std::vector<std::string> Fits;    // "+" fragments
    std::vector<std::string> Files;   // "@" source files of data/memory
    std::vector<std::string> Wrong;   // "-" fragments
    bool Floor = false;               // "~ floor": the floor line fits
};

struct TJudgedLesson {
    std::string Where;
    std::string Before, Phrase, Answer;  // UTF-8; Before may be empty
    std::vector<std::string> Reworded;   // "> " questions
};

struct TJudgedSet {
    std::vector<TJudgedExchange> Exchanges;
    std::vector<TJudgedLesson> Lessons;
    std::vector<std::string> Errors;  // "file.txt:line: what is wrong"
};

// Reads one file's text (UTF-8, any line end) into the set; errors are
// added, not thrown.
void ParseJudgedText(const std::string& fileName, const std::string& text, TJudgedSet& set);
// Every *.txt of the folder, in name order. Throws the platform's file
// errors for a folder or file that cannot be read.
TJudgedSet ReadJudgedSet(const std::string& folder);

// A text as fragments are matched: letters small (Cyrillic, Latin), ё as
// е, every other character but digits a space, runs of spaces one, trimmed;
// CP866 bytes. From UTF-8.
std::string MatchForm(const std::string& utf8);
// Whether the fragment's match form stands in the text's match form from
// the start of a word.
bool ContainsFragment(const std::string& textForm, const std::string& fragmentForm);

// "Without ?": the phrase less the question and exclamation marks and
// full stops at its end (and the blanks before them).
std::string WithoutFinalMarks(const std::string& phrase);
