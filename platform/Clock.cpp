/*
 * Supplies the default clock (steady_clock milliseconds for elapsed time, real sleeps, and
 * system_clock nanoseconds for wall time), while a swappable pointer decides which clock every
 * Clock() call reaches.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

TClock::~TClock() = default;

namespace {
class TSystemClock : public TClock {
public:
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(std::int64_t ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    std::int64_t WallNs() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

TSystemClock systemClock;
TClock* current = &systemClock;
}  // namespace

TClock& Clock() { return *current; }
// A null argument restores the system clock, so current is never null and Clock() can always
// dereference it.
void SetClock(TClock* clock) { current = clock ? clock : &systemClock; }
