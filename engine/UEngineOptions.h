#pragma once
// How the engine works for this run of the program: chosen once by the
// program's entry from its command line and handed to the engine, which
// never reads the command line itself.

// The similarity measure that rates the memory's blocks.
enum class TMeasureKind { Fast, Slow };

struct TEngineOptions {
    TMeasureKind Measure = TMeasureKind::Fast;
    // Replies never teach: the dialog is not appended to the user memory.
    bool Autochat = false;
};

// The engine-wide options: what Similarity, ScanMemoryFile and TPattern::Rate
// use (their signatures carry no options) and what a TBrain starts with
// unless it is given its own. The program's entry sets them once, before
// any conversation; until then they are the defaults. Not to be changed
// while a reply is being made.
void SetEngineOptions(const TEngineOptions& options);
const TEngineOptions& EngineOptions();
