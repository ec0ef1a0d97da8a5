#include "ui/core/TurnCycle.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "engine/UHelper.h"
#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/ReplaceFile.h"
#include "settings/USettings.h"
#include "ui/core/DialogView.h"
#include "ui/core/LessonNote.h"
#include "ui/core/Texts.h"

namespace {
const char* const kLineBreak = "\r\n";
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Counts a handler as running for its whole extent, also when it ends by an
// exception.
class TRunning {
public:
    explicit TRunning(int& counter) : Counter(counter) { ++Counter; }
    ~TRunning() { --Counter; }
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;

private:
    int& Counter;
};

// Marks a conversation turn under way (TTurnCycle::Turn): cleared when the
// scope is left normally, kept when an exception leaves it, so that
// FailureNotice knows the failure cut a turn short, and whether before
// its reply came out.
class TTurnMark {
public:
    explicit TTurnMark(TTurnCycle::TTurn& turn) : Turn(turn) { Turn = TTurnCycle::TTurn::AwaitingReply; }
    ~TTurnMark() {
        if (std::uncaught_exceptions() == Unwinding) Turn = TTurnCycle::TTurn::None;
    }
    TTurnMark(const TTurnMark&) = delete;
    TTurnMark& operator=(const TTurnMark&) = delete;

private:
    TTurnCycle::TTurn& Turn;
    const int Unwinding = std::uncaught_exceptions();
};
}  // namespace

std::string JoinLines(const std::string& text) {
    std::string joined;
    joined.reserve(text.size());
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\0') continue;
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak)
            joined += c;
        else if (!inBreak)
            joined += ' ';
        inBreak = lineBreak;
    }
    return joined;
}

std::string TrimPhrase(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string PreparePhrase(const std::string& text) {
    std::string phrase;
    phrase.reserve(text.size());
    for (const char c : JoinLines(text)) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '\t')
            phrase += ' ';
        else if (b >= 32 && b != 0x7F)
            phrase += c;
    }
    return TrimPhrase(phrase);
}

TTurnCycle::TTurnCycle(TDialogView& view, TSettings& settings, TTurnOptions options)
    : View(view),
      Store(settings),
      Columns(view),
      Opts(std::move(options)),
      Taught(Opts.Files.UserMemory),
      Weak(UnansweredFileFor(Opts.Files.Log)) {
    if (!Opts.Engine) Opts.Engine = MakeReply;
}

TTurnCycle::~TTurnCycle() = default;

void TTurnCycle::Create() {
    Columns.AddParagraph();
    Columns.AddMessage(Texts::Banner(), 2);
    for (const std::string& notice : Opts.Files.Notices) Columns.AddMessage("[* " + notice + " *]", 2);
    if (Opts.Seed)
        RandSeed(*Opts.Seed);
    else
        Randomize();
    FirstActivation = true;
    History = std::make_unique<TBrain>(Opts.Files.SystemMemory, Opts.Files.UserMemory);
    ReportTornFile(History->UserMemoryFile);
    ReportTornFile(Opts.Files.Log);
    ReportNul(History->SystemMemoryFile);
    UserMemoryNul = ReportNul(History->UserMemoryFile);
    switch (Store.GetTeachingOnStart()) {
    case 0: Store.SetTeaching(true); break;
    case 1: Store.SetTeaching(false); break;
    default: break;  // 2: keep the state of the last run
    }
}

void TTurnCycle::Activate() {
    if (!FirstActivation) return;
    // Cleared before the dialog opens: if opening it fails (a log that cannot
    // be written), the error is shown once instead of on every activation
    // that closing the message box brings about.
    FirstActivation = false;
    View.SetStatus(Texts::Listening());
    if (Random() >= 0.5)
        StartBySystem();
    else
        StartByHuman();
}

bool TTurnCycle::IsBusy() { return Running > 0 || View.GetStatus() != Texts::Listening(); }

void TTurnCycle::StartBySystem() { StartDialog(true); }
void TTurnCycle::StartByHuman() { StartDialog(false); }

void TTurnCycle::StartDialog(bool bySystem) {
    if (IsBusy()) return;
    const TRunning running(Running);
    Log(kLineBreak);
    Columns.AddMessage(bySystem ? Texts::SystemStarts : Texts::HumanStarts, 2);
    Columns.AddMessage("", 2);
    History->Clear();
    if (bySystem) ReplyTurn();
}

void TTurnCycle::Say() {
    if (IsBusy()) return;
    const TRunning running(Running);
    const TTurnMark turn(Turn);
    std::string t = PreparePhrase(View.TakeInput());
    const bool cut = t.size() > MaxPhraseBytes;
    // Every byte is one character (Windows-1251), so any cut is at a
    // character boundary.
    if (cut) t = TrimPhrase(t.substr(0, MaxPhraseBytes));
    if (!t.empty()) Columns.AddMessage(t, 0);
    if (cut) Columns.AddMessage(Texts::PhraseCut(MaxPhraseBytes), 2);
    if (IsExitPhrase(t)) {
        Disconnect();
        return;
    }
    Log(Texts::HumanRecord() + t + kLineBreak);
    History->Insert(0, WinToDos(t));
    Phrase = t;
    Unanswered = true;
    try {
        ReplyTurn();
    } catch (...) {
        // A phrase that got no reply leaves the history: the next turn and
        // the next taught block hold only exchanges that happened.
        if (Unanswered) History->Delete(0);
        Unanswered = false;
        throw;
    }
}

void TTurnCycle::ReplyTurn() {
    const TTurnMark turn(Turn);
    const std::int64_t deadline = Clock().NowMs() + Opts.ThinkingMs;
    View.SetStatus(Texts::Thinking());
    View.ProcessMessages();
    while (History->Count() > 4) History->Delete(History->Count() - 1);
    const std::string reply = DosToWin(RestoreLookAlikes(Think()));
    View.SetStatus(Texts::Writing());
    if (!View.Ending()) Columns.Delay(std::max<std::int64_t>(0, deadline - Clock().NowMs()));
    Columns.OutputReply(reply, OutputMethod());
    Turn = TTurn::Replied;
    View.ReplyOut();
    if (!PendingNote.empty()) View.Note(std::exchange(PendingNote, std::string()));
    Log(Texts::SystemRecord() + reply + kLineBreak);
    if (Unanswered) RecordWeakReply(reply);
    History->Insert(0, WinToDos(reply));
    Unanswered = false;
    if (IsExitPhrase(reply)) Disconnect();
    View.SetStatus(Texts::Listening());
}

int TTurnCycle::OutputMethod() {
    const int method = Store.GetReplyOutputMethod();
    return Opts.Animate ? method : omSimple;
}

namespace {
// The history names no user memory while it lives: the engine then answers
// from the system memory alone and teaches nothing.
class TWithoutUserMemory {
public:
    explicit TWithoutUserMemory(TBrain& brain) : Brain(brain), Name(std::exchange(brain.UserMemoryFile, {})) {}
    ~TWithoutUserMemory() { Brain.UserMemoryFile = std::move(Name); }
    TWithoutUserMemory(const TWithoutUserMemory&) = delete;
    TWithoutUserMemory& operator=(const TWithoutUserMemory&) = delete;

private:
    TBrain& Brain;
    std::string Name;
};
}  // namespace

std::string TTurnCycle::Think() {
    // The person may switch the rules between any two replies.
    History->Options.Rules = Store.GetFittingRules() ? TReplyRules::Fitting : TReplyRules::Classic;
    try {
        return ThinkWithUserMemory();
    } catch (const EFileError& e) {
        // The user memory cannot be read now: another program holds it
        // without sharing, or the disk fails. The reply comes from the system
        // memory, this turn teaches nothing, and the next turn tries the
        // file again; said once, however often it happens.
        if (e.Writing || e.Path != History->UserMemoryFile) throw;
        if (!UserMemoryUnreadSaid) {
            UserMemoryUnreadSaid = true;
            Columns.AddMessage(Texts::UserMemoryUnread(FullPath(e.Path), ReasonOf(e)), 2);
        }
        History->LastReply = TReplyReport{};
        std::string reply;
        const TWithoutUserMemory without(*History);
        AskEngine(false, reply);
        return reply;
    }
}

std::string TTurnCycle::ThinkWithUserMemory() {
    const bool teaching = TeachingActive();
    std::string reply;
    // A report left from an earlier reply must not describe this one (an
    // engine that does not report leaves it empty).
    History->LastReply = TReplyReport{};
    try {
        if (teaching && History->Count() > 0) {
            // The block the engine appends when it teaches; whether it did is
            // seen afterwards from the file (it may not, under "/autochat").
            const std::string block = TeachingBlock(*History);
            std::uint64_t size = 0;
            const bool sized = FileSizeOf(History->UserMemoryFile, size);
            AskEngine(teaching, reply);
            JournalTaught(block, sized ? size : 0);
        } else {
            AskEngine(teaching, reply);
        }
    } catch (const EFileError& e) {
        // The user memory refused the block: the reply comes without
        // teaching, and teaching rests until the program ends.
        if (!teaching || !e.Writing || e.Path != History->UserMemoryFile) throw;
        TeachingSuspended = true;
        SuspendedBecause = Texts::FileReason(FullPath(e.Path), ReasonOf(e));
        Columns.AddMessage(Texts::TeachingSuspended(FullPath(e.Path), ReasonOf(e)), 2);
        View.TeachingChanged();
        reply.clear();
        AskEngine(false, reply);
    }
    return reply;
}

void TTurnCycle::AskEngine(bool teaching, std::string& reply) {
    // Off the window's thread where the view allows: the history and the
    // reply belong to this turn alone until it returns (every handler that
    // could touch them waits while the cycle is busy).
    TBrain& brain = *History;
    View.RunAside([this, &brain, teaching, &reply] { Opts.Engine(brain, teaching, reply); });
}

void TTurnCycle::JournalTaught(const std::string& block, std::uintmax_t sizeBefore) {
    // Behind a NUL byte the block is never read: no lesson to speak of.
    if (UserMemoryNul && *UserMemoryNul < sizeBefore) return;
    std::uint64_t size = 0;
    if (!FileSizeOf(History->UserMemoryFile, size) || size != sizeBefore + block.size()) return;
    try {
        if (ReadFileTail(History->UserMemoryFile, block.size()).Bytes != block) return;
        Taught.Appended(block);
        // Said once the reply is out, so that it stays its few seconds
        // after the person has read the reply.
        PendingNote = LearnedNote(block);
    } catch (const EFileError&) {
        // Unreadable now: this lesson just cannot be taken back.
    }
}

void TTurnCycle::RecordWeakReply(const std::string& reply) {
    if (UnansweredFailed || !Opts.Files.Writable || Phrase.empty()) return;
    const TReplyReport& report = History->LastReply;
    const bool weak = reply == "?" || (report.Made && IsWeakReply(report));
    if (!weak) return;
    try {
        Weak.Record(Phrase, LocalDateTimeText());
    } catch (const EFileError& e) {
        UnansweredFailed = true;
        Columns.AddMessage(Texts::UnansweredSuspended(FullPath(e.Path), ReasonOf(e)), 2);
    }
}

std::string TTurnCycle::UndoLesson() {
    if (IsBusy()) return {};
    const std::string lesson = Taught.NewestLesson();
    switch (Taught.UndoLast()) {
    case TLessons::TUndo::Undone: return ForgottenNote(lesson);
    case TLessons::TUndo::FileChanged: return Texts::LessonFileChanged();
    case TLessons::TUndo::NothingToUndo: break;
    }
    return Texts::NoLessonToUndo();
}

bool TTurnCycle::TeachingActive() { return Opts.Files.Writable && !TeachingSuspended && Store.GetTeaching(); }

std::string TTurnCycle::TeachingPause() const {
    if (!Opts.Files.Writable) return Opts.Files.NotWritableReason;
    return TeachingSuspended ? SuspendedBecause : std::string();
}

std::string TTurnCycle::FailureNotice(std::exception_ptr error) {
    const TTurn turn = std::exchange(Turn, TTurn::None);
    const std::string text = ErrorText(error);
    if (Reported.insert(text).second || turn == TTurn::None) return text;
    // The same failure cut another turn short: the dialog says so only when
    // the turn got no reply, and never repeats the text itself.
    if (turn == TTurn::AwaitingReply) {
        try {
            Columns.AddMessage(Texts::SameErrorAgain(), 2);
        } catch (...) {
        }
    }
    return {};
}

std::string TTurnCycle::ErrorText(std::exception_ptr error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        text = Texts::OutOfMemory();
    } catch (const EFileError& e) {
        text = Texts::FileFailed(FullPath(e.Path), ReasonOf(e));
    } catch (const EIniWriteError& e) {
        text = Utf8ToCp1251(e.what());  // the settings' own message, with the file's full path
    } catch (const ELessonHidden& e) {
        text = Utf8ToCp1251(e.what());
    } catch (const EFReplaceError& e) {
        // "Unable to write to <full path>", and why in the person's words.
        text = Utf8ToCp1251(e.what());
        if (const std::string why = Texts::Reason(e.Errno, e.Detail, Utf8ToCp1251(e.Reason())); !why.empty())
            text += " (" + why + ")";
    } catch (const std::exception& e) {
        text = Texts::UnexpectedError(Utf8ToCp1251(e.what()));
    } catch (...) {
        text = Texts::UnexpectedError("?");
    }
    return text;
}

std::optional<std::uint64_t> TTurnCycle::ReportNul(const std::string& name) {
    try {
        const auto nul = FirstNulByte(name);
        if (nul) Columns.AddMessage(Texts::NulInMemory(FullPath(name), *nul), 2);
        return nul;
    } catch (const EFileError&) {
        return std::nullopt;  // unreadable: the first scan reports it
    }
}

void TTurnCycle::ReportTornFile(const std::string& name) {
    try {
        if (EndsWithLineBreak(name)) return;
        Columns.AddMessage(Texts::TornFile(FullPath(name)), 2);
    } catch (const EFileError&) {
        // Unreadable: the first write or scan reports it.
    }
}

std::string TTurnCycle::FullPath(const std::string& name) {
    return Utf8ToCp1251(AbsolutePath(name));
}

std::string TTurnCycle::ReasonOf(const EFileError& e) {
    return Texts::Reason(e.Errno, e.Detail, Utf8ToCp1251(e.Errno || !e.Detail.empty() ? e.Reason() : e.what()));
}

bool TTurnCycle::ToggleTeaching() {
    if (IsBusy()) return false;
    Store.SetTeaching(!Store.GetTeaching());
    return true;
}

void TTurnCycle::Exit() {
    if (IsBusy()) return;
    View.Terminate();
}

void TTurnCycle::Close() {
    if (Closed) return;
    Closed = true;
    History.reset();
    // The window is going: a failure here has nobody to tell.
    if (Opts.Files.Writable && !LogSuspended) (void)TryAppend(kLineBreak);
}

void TTurnCycle::RecoverFromError() {
    if (View.ParagraphCount() > 0 && !View.GetLastText().empty()) View.AddParagraph();
    const std::string status = View.GetStatus();
    if (!status.empty() && status != Texts::Listening()) View.SetStatus(Texts::Listening());
}

void TTurnCycle::Disconnect() {
    Columns.AddMessage(Texts::Disconnecting, 2);
    if (!View.Ending()) Columns.Delay(Opts.PartingPauseMs);
    View.Terminate();
}

bool TTurnCycle::TryAppend(const std::string& windowsText) {
    try {
        AppendToFile(Opts.Files.Log, WinToDos(windowsText));
        return true;
    } catch (const EFileError& e) {
        LogSuspended = true;
        LogFailure = Texts::LogSuspended(FullPath(e.Path), ReasonOf(e));
        return false;
    }
}

void TTurnCycle::Log(const std::string& windowsText) {
    if (!Opts.Files.Writable || LogSuspended) return;
    // A log that cannot be written never holds up the conversation: said
    // once, then the conversation goes on unlogged until the program ends.
    if (!TryAppend(windowsText)) Columns.AddMessage(LogFailure, 2);
}
