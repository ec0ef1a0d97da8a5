#pragma once
// The conversation's turn cycle, without widgets: opening dialogs, the
// human turn, the system turn (ReplyTurn) with its thinking time, the
// conversation log "Chat.log", the teaching switch and the busy guard. The
// main window and the console front end both drive it through TDialogView.
//
// The settings store is the one the cycle is given (the program entry passes
// its store down); it must outlive the cycle. The files are the ones the
// options name (the program entry passes full paths).
//
// Failures. A log that cannot be written, or a user memory that refuses the
// taught block, never costs a reply: the cycle says so once in the dialog
// (full path and the system's reason) and goes on without the log, or
// without teaching, until the program ends; the stored teaching option is
// left as it is. A user memory that cannot be read (held by another program
// without sharing, a failing disk) costs no reply either: the reply comes
// from the system memory, that turn teaches nothing, the file is left as it
// is and tried again on the next turn; said once. Any other error (a system
// memory that cannot be read, no memory
// left, a settings write refused) propagates to the caller, which reports
// FailureNotice's text and calls RecoverFromError; a turn cut short so
// leaves nothing of itself in the history and teaches nothing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/UBrain.h"
#include "ui/core/DialogColumn.h"
#include "ui/core/Lessons.h"
#include "ui/core/Unanswered.h"

class TDialogView;
class TSettings;
struct EFileError;

// The longest phrase taken from the person, in bytes (one byte a character):
// longer input is cut with a notice before it is shown, logged or taught.
// Four phrases of this size make a taught block of 4 + 4 * 1002 = 4012
// bytes, so a whole block goes to the user memory in one write within one
// 4,096-byte page (a write the system does not tear when the program is
// killed), and a log record (1,007 bytes) fits likewise. A screenful of
// typing; the engine answers it in well under a second.
inline constexpr std::size_t MaxPhraseBytes = 1000;

// The reply engine as the turn cycle calls it (MakeReply by default): fills
// reply (CP866) for the dialog history; teaching tells whether to learn.
using TReplyEngine = std::function<void(TBrain& brain, bool teaching, std::string& reply)>;

// The conversation's files (the program entry passes full paths) and what
// was found wrong with them at start.
struct TTurnFiles {
    std::string SystemMemory = "Chat.mem";
    std::string UserMemory = "User.mem";
    std::string Log = "Chat.log";
    // False when the folder of the log and User.mem cannot be written: the
    // conversation then goes on without log records and without teaching.
    bool Writable = true;
    // Why not (Windows-1251): the folder's full path and the system's reason.
    std::string NotWritableReason;
    // Problems found at start (Windows-1251), each shown once as a
    // bracketed message right after the banner.
    std::vector<std::string> Notices;
};

struct TTurnOptions {
    std::int64_t ThinkingMs = 2000;     // a reply starts this long after its turn began
    std::int64_t PartingPauseMs = 2000; // pause after "[* Disconnecting... *]"
    bool Animate = true;                // false: every reply comes out at once
    std::optional<std::uint32_t> Seed;  // set: RandSeed(*Seed) instead of Randomize()
    TReplyEngine Engine;                // empty: MakeReply
    TTurnFiles Files;
};

class TTurnCycle {
public:
    TTurnCycle(TDialogView& view, TSettings& settings, TTurnOptions options = {});
    ~TTurnCycle();
    TTurnCycle(const TTurnCycle&) = delete;
    TTurnCycle& operator=(const TTurnCycle&) = delete;

    // Window creation: opens the first paragraph, shows the banner and the
    // notices, seeds the generator, creates the history over the two memory
    // files (reporting a user memory or log that does not end with a line
    // end, and a memory file with a NUL byte, whose rest the engine never
    // reads: a block taught behind it is not journaled as a lesson) and applies the teaching-at-start option (0 on, 1 off, 2 as
    // stored).
    void Create();
    // First activation: state " Слушаю.", then a new dialog begun by the
    // system (Random() >= 0.5) or left to the human. Later calls do nothing.
    void Activate();
    bool FirstActivationPending() const { return FirstActivation; }

    // True unless the state text is exactly " Слушаю.", and also while a
    // human turn or a new dialog is under way: their first steps hand
    // control to the message loop while the state still reads " Слушаю.",
    // and a second turn started there would interleave with the first (the
    // log and the history out of the order shown, a dialog cleared after
    // its own first exchange, a held-down Enter taken as an empty phrase).
    bool IsBusy();

    // New dialog; nothing while busy. Writes the dialog break (CR LF) to the
    // log, shows the bracketed message and a gap, clears the history; the
    // system variant then runs a system turn.
    void StartBySystem();
    void StartByHuman();

    // The human turn; nothing while busy. Takes the input line, its line
    // breaks joined (a pasted text is one phrase, one record of the log and
    // one line of the history) and its control characters dropped
    // (PreparePhrase), trimmed of bytes 0..32 at both ends and cut
    // to MaxPhraseBytes (one notice says so). An
    // exit phrase (an empty one too) ends the conversation unlogged;
    // anything else is shown, logged, put at the head of the history and
    // answered by ReplyTurn.
    void Say();

    // The system turn: thinking, history cut to the 4 newest lines, the
    // engine's reply (its Latin look-alikes back in Cyrillic, see
    // RestoreLookAlikes), the wait until ThinkingMs after the start, output,
    // log record, the weak-reply record, history, exit test, back to
    // listening. Once the view is Ending(), the rest of the turn runs
    // without pauses.
    //
    // A block the engine appended to the user memory for this turn is
    // journaled in Lessons() so that it can be taken back, and named to the
    // view as a short note (LearnedNote) once the reply is out. A reply to the
    // person's phrase that is "?" or weak (IsWeakReply) puts the phrase on
    // UnansweredList(); a list that cannot be written is said once and not
    // written again until the end, and never costs the reply.
    void ReplyTurn();

    // Flips the stored teaching state; returns false (and does nothing)
    // while busy.
    bool ToggleTeaching();

    // Whether the next reply teaches: the stored option, unless the files
    // are not writable or teaching was suspended by a user memory that
    // refused a block.
    bool TeachingActive();
    // Why teaching rests for the rest of the run although the option may be
    // on (Windows-1251: the file or folder with its full path and the
    // system's reason), or "" while it does not rest.
    std::string TeachingPause() const;
    bool LoggingSuspended() const { return LogSuspended; }

    // The person's wording (Windows-1251) of an error that cut a handler
    // short: plain Russian for the files (full path and the system's
    // reason), for no memory left and for anything unexpected. A failure of
    // a conversation turn is told once: when the same one comes back,
    // returns "" and, only if it cost the turn its reply, says so in the
    // dialog. Any other handler's failure (a switch, a dialog the person
    // asked for) is told every time, since the person asked again.
    std::string FailureNotice(std::exception_ptr error);
    // Where a conversation turn is (for FailureNotice).
    enum class TTurn { None, AwaitingReply, Replied };
    // The same wording, every time it is asked for: for the teaching tools,
    // whose refusals are told each time.
    static std::string ErrorText(std::exception_ptr error);

    // The exit button; nothing while busy.
    void Exit();

    // Window destruction: appends the closing dialog break to the log.
    // Runs once; later calls do nothing.
    void Close();

    // After an error that cut a handler short: closes a half-filled
    // paragraph and, if a turn was in progress, returns to listening.
    // Nothing in the files is touched.
    void RecoverFromError();

    // "Забыть последний урок": takes back the newest lesson of this run and
    // returns what happened, as a sentence (Windows-1251) that names the
    // lesson forgotten (ForgottenNote); nothing while busy (""). A memory that cannot be rewritten throws EFReplaceError.
    std::string UndoLesson();
    // This run's lessons over the user memory, and the list of weak replies
    // beside the log.
    TLessons& Lessons() { return Taught; }
    TUnanswered& UnansweredList() { return Weak; }

    TDialogColumn& Column() { return Columns; }
    // The dialog history (CP866, newest at 0); exists after Create.
    TBrain& Brain() { return *History; }
    bool HasHistory() const { return History != nullptr; }
    const TTurnOptions& Options() const { return Opts; }
    // The output method of the next reply (the option, or simple when not animating).
    int OutputMethod();

private:
    void StartDialog(bool bySystem);
    void Disconnect();
    void Log(const std::string& windowsText);
    bool TryAppend(const std::string& windowsText);  // false: the log failed and is suspended
    std::string Think();                             // the engine's reply (CP866)
    std::string ThinkWithUserMemory();               // Think, unless the user memory cannot be read
    void AskEngine(bool teaching, std::string& reply);  // one engine call, through View.RunAside
    // Journals block if the engine's call made the user memory grow from
    // sizeBefore by exactly it.
    void JournalTaught(const std::string& block, std::uintmax_t sizeBefore);
    void RecordWeakReply(const std::string& reply);
    // A file found not ending with a line end is reported, and left alone.
    void ReportTornFile(const std::string& name);
    // A memory file with a NUL byte is reported with its offset and the
    // mending command; returns the offset.
    std::optional<std::uint64_t> ReportNul(const std::string& name);
    static std::string FullPath(const std::string& name);  // Windows-1251
    static std::string ReasonOf(const EFileError& e);       // Windows-1251

    TDialogView& View;
    TSettings& Store;
    TDialogColumn Columns;
    TTurnOptions Opts;
    std::unique_ptr<TBrain> History;
    bool FirstActivation = false;
    bool Closed = false;
    int Running = 0;  // Say / StartDialog calls under way
    bool Unanswered = false;         // the history's top line is a phrase awaiting its reply
    bool TeachingSuspended = false;  // the user memory refused a block: no teaching until the end
    std::string SuspendedBecause;    // why, for TeachingPause
    bool LogSuspended = false;       // the log could not be written: no log until the end
    std::string LogFailure;          // the notice of the log's failure
    std::set<std::string> Reported;  // FailureNotice texts already given
    TTurn Turn = TTurn::None;       // the turn under way, kept when an error cuts it short
    std::string Phrase;              // the phrase being answered (Windows-1251)
    std::optional<std::uint64_t> UserMemoryNul;  // the first NUL byte of the user memory, found at start
    std::string PendingNote;         // what this turn taught, said once its reply is out
    bool UnansweredFailed = false;   // the weak-reply list could not be written: not again
    bool UserMemoryUnreadSaid = false;  // a user memory that could not be read was reported
    TLessons Taught;
    TUnanswered Weak;
};

// The text with every run of line breaks (CR, LF) replaced by one space and
// every NUL byte dropped: a phrase is taught as one memory line, and a NUL in
// "User.mem" would hide everything after it from the engine.
std::string JoinLines(const std::string& text);
// The phrase without leading and trailing bytes 0..32.
std::string TrimPhrase(const std::string& text);
// A typed text as one phrase: its line breaks joined, a tab made a space,
// every other control character (codes 0..31 and 127: an escape sequence's
// ESC, a BEL) dropped, then trimmed. No phrase the person types keeps a
// control character in the log, the memory or the list of unanswered
// phrases.
std::string PreparePhrase(const std::string& text);
