/*
 * Runs a function as a second copy that waits until Go lets it start: in a thread on Windows, and
 * in a forked child elsewhere. EndedWell starts the copy if needed, waits for it once and keeps
 * whether the function returned without throwing. The destructor calls EndedWell, so no copy
 * outlives its object.
 */
#include "support/OtherCopy.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#ifdef _WIN32
#include <future>
#include <optional>
#include <thread>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Runs copy; false when it threw, which is told on standard error.
bool RunCopy(const std::function<void()>& copy) {
    try {
        copy();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "other copy: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "other copy: an exception\n");
    }
    return false;
}
}  // namespace

#ifdef _WIN32
struct TOtherCopy::TState {
    std::promise<void> Start;
    bool Started = false;
    std::future<bool> Result;
    std::optional<bool> Well;
};

TOtherCopy::TOtherCopy(std::function<void()> copy, EStart start) : State(std::make_unique<TState>()) {
    // Every copy waits on this shared future until Go sets the promise.
    std::shared_future<void> go = State->Start.get_future().share();
    State->Result = std::async(std::launch::async, [copy = std::move(copy), go] {
        go.wait();
        return RunCopy(copy);
    });
    if (start == EStart::Now) Go();
}

void TOtherCopy::Go() {
    // A promise accepts set_value once only; a second call would throw.
    if (State->Started) return;
    State->Started = true;
    State->Start.set_value();
}

bool TOtherCopy::EndedWell() {
    Go();
    if (!State->Well) State->Well = State->Result.get();
    return *State->Well;
}

TOtherCopy::~TOtherCopy() { EndedWell(); }
#else
struct TOtherCopy::TState {
    pid_t Pid = -1;
    int GoPipe = -1;  // the writing end; the child reads one byte before it starts
    bool Reaped = false;
    bool Well = false;
};

TOtherCopy::TOtherCopy(std::function<void()> copy, EStart start) : State(std::make_unique<TState>()) {
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("pipe failed");
    State->Pid = ::fork();
    if (State->Pid < 0) throw std::runtime_error("fork failed");
    if (State->Pid == 0) {
        ::close(go[1]);
        char c = 0;
        // If the parent closes the pipe without writing, read gets 0 and the child exits with 1
        // without running copy.
        const bool told = ::read(go[0], &c, 1) == 1;
        ::_exit(told && RunCopy(copy) ? 0 : 1);
    }
    ::close(go[0]);
    State->GoPipe = go[1];
    if (start == EStart::Now) Go();
}

void TOtherCopy::Go() {
    // GoPipe is -1 after the first call, so later calls do nothing.
    if (State->GoPipe < 0) return;
    const bool told = ::write(State->GoPipe, "!", 1) == 1;
    ::close(State->GoPipe);
    State->GoPipe = -1;
    if (!told) std::fprintf(stderr, "other copy: could not be let go\n");
}

bool TOtherCopy::EndedWell() {
    if (State->Reaped) return State->Well;
    Go();
    int status = 0;
    // Marked before waiting, so a later call returns the kept result instead of waiting on a
    // reaped pid.
    State->Reaped = true;
    // Success needs a normal exit with status 0; a signal, a throw or a missed start gives false.
    State->Well = ::waitpid(State->Pid, &status, 0) == State->Pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return State->Well;
}

TOtherCopy::~TOtherCopy() { EndedWell(); }
#endif
