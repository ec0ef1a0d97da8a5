#pragma once
// The clock that measures thinking time and pauses. Production code reads
// the monotonic clock and really sleeps; tests install a clock of their own
// (see TManualClock) so that no test waits.
#include <cstdint>
#include <string>

class TClock {
public:
    virtual ~TClock();
    virtual std::int64_t NowMs() = 0;     // elapsed milliseconds, monotonic
    virtual void SleepMs(std::int64_t ms) = 0;  // pause; ms <= 0 returns at once
    // Nanoseconds since 1970 on the clock file systems stamp files with:
    // for telling whether a file changed too recently for its stamp to be
    // trusted.
    virtual std::int64_t WallNs() = 0;
};

// The clock in use. Never null.
TClock& Clock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void SetClock(TClock* clock);

// A clock that moves only when slept on or advanced: for tests.
class TManualClock : public TClock {
public:
    std::int64_t NowMs() override { return Now; }
    void SleepMs(std::int64_t ms) override { if (ms > 0) { Now += ms; Slept += ms; } }
    // 0: every file is newer than this clock, so nothing that trusts only
    // settled files is ever trusted, and what a test runs does not depend
    // on how fast the machine is.
    std::int64_t WallNs() override { return Wall; }
    void Advance(std::int64_t ms) { Now += ms; }
    std::int64_t Now = 0;
    std::int64_t Wall = 0;
    std::int64_t Slept = 0;  // total of all pauses
};

// The local date and time as "YYYY-MM-DD HH:MM:SS", for records that people read.
std::string LocalDateTimeText();
