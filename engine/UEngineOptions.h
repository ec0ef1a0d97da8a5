#pragma once
// How the engine works: the measure and teaching are chosen once by the
// program's entry from its command line and handed to the engine, which
// never reads the command line itself; the rules are the person's choice,
// which the turn cycle puts into its history's options before every reply.

// The similarity measure that rates the memory's blocks.
enum class TMeasureKind { Fast, Slow };

// The rules that choose the reply among the rated blocks: the classic ones
// (reply/UAnswerChoice.h), or the fitting ones (reply/UFittingRules.h),
// which the person may switch on. Classic unless asked.
enum class TReplyRules { Classic, Fitting };

struct TEngineOptions {
    TMeasureKind Measure = TMeasureKind::Fast;
    // Replies never teach: the dialog is not appended to the user memory.
    bool Autochat = false;
    TReplyRules Rules = TReplyRules::Classic;
};

// The engine-wide options: what Similarity, ScanMemoryFile and TPattern::Rate
// use (their signatures carry no options) and what a TBrain starts with
// unless it is given its own. The program's entry sets them once, before
// any conversation; until then they are the defaults. Not to be changed
// while a reply is being made.
void SetEngineOptions(const TEngineOptions& options);
const TEngineOptions& EngineOptions();
