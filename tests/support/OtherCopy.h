#pragma once
// Another running copy of the program, for tests of what two copies do to
// their shared files at once. A child process (fork) where the system can
// fork; on Windows a thread, which the file calls and the file lock treat
// as another copy (a lock belongs to an open handle there, not to the
// process, and every file call opens handles of its own).
#include <functional>
#include <memory>

class TOtherCopy {
public:
    enum class EStart { Now, OnGo };

    // Starts copy now, or, with OnGo, lets it wait until Go() (a copy
    // started while the test holds a lock would, as a forked child, hold it
    // too: start it first, let it go later).
    explicit TOtherCopy(std::function<void()> copy, EStart start = EStart::Now);
    ~TOtherCopy();  // waits for the copy (lets it go first)
    TOtherCopy(const TOtherCopy&) = delete;
    TOtherCopy& operator=(const TOtherCopy&) = delete;

    void Go();
    // Waits for the copy to end: true when copy returned, false when it
    // threw (what it threw is printed on standard error).
    bool EndedWell();

private:
    struct TState;
    std::unique_ptr<TState> State;
};
