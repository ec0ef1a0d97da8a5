// Console.h on Windows: a console takes and gives characters (UTF-16),
// whatever its code page; pipes and files carry the program's UTF-8 bytes.
#include "platform/Console.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/win32/WideText.h"

namespace {
bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

// Set when the conversation is over: the closing of the console waits on
// it. The thread that reads the console, whose read Ctrl+C ends.
HANDLE conversationOver = nullptr;
HANDLE reader = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The read in progress ends as at the end of input; the
        // conversation then ends the usual way.
        if (reader) ::CancelSynchronousIo(reader);
        return TRUE;
    default:
        // The window closes, the person logs off or the system shuts down:
        // the program ends when this returns, so it waits (within the few
        // seconds the system gives) for the conversation to finish its log.
        if (conversationOver) ::WaitForSingleObject(conversationOver, 4000);
        return FALSE;
    }
}

// Standard input read from the console as characters, handed on as UTF-8.
class TConsoleInput : public std::streambuf {
public:
    explicit TConsoleInput(HANDLE in) : In(in) {}

private:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        wchar_t chars[1024];
        DWORD got = 0;
        if (!::ReadConsoleW(In, chars, 1024, &got, nullptr) || got == 0) return traits_type::eof();
        std::wstring text = Pending + std::wstring(chars, got);
        Pending.clear();
        // A character beyond U+FFFF may come in two reads.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
            Pending = text.back();
            text.pop_back();
        }
        // Ctrl+Z at the start of a line ends the input, as it does for
        // every program on this system.
        if (text.rfind(L"\x1A", 0) == 0) return traits_type::eof();
        Bytes = Narrow(text);
        if (Bytes.empty()) return underflow();
        setg(Bytes.data(), Bytes.data(), Bytes.data() + Bytes.size());
        return traits_type::to_int_type(*gptr());
    }

    HANDLE In;
    std::wstring Pending;
    std::string Bytes;
};
}  // namespace

bool StandardInputIsTerminal() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

TFileHandle StandardOutputHandle() { return reinterpret_cast<TFileHandle>(::GetStdHandle(STD_OUTPUT_HANDLE)); }

int ClosedPipeError() { return EPIPE; }

TConsoleSession::TConsoleSession() {
    conversationOver = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reader = ::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId());
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TConsoleSession::~TConsoleSession() {
    if (conversationOver) ::SetEvent(conversationOver);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    if (reader) ::CloseHandle(reader);
    reader = nullptr;
}

std::unique_ptr<std::streambuf> ConsoleInputBuffer() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!IsConsole(in)) return nullptr;
    return std::make_unique<TConsoleInput>(in);
}

bool DesktopAlwaysThere() { return true; }
