#include "platform/Clock.h"

#include <chrono>
#include <ctime>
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
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    }
};

TSystemClock systemClock;
TClock* current = &systemClock;
}  // namespace

TClock& Clock() { return *current; }
void SetClock(TClock* clock) { current = clock ? clock : &systemClock; }

std::string LocalDateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
