#include "platform/FileStamp.h"

#include <algorithm>

#include "platform/Clock.h"

namespace {
// File systems with stamps in nanoseconds take them from the kernel's
// coarse clock, whose tick is 10 ms or less; a file system that keeps whole
// seconds (both times a whole second) may keep two (FAT).
constexpr std::int64_t RacyNanoseconds = 100'000'000;
constexpr std::int64_t RacyNanosecondsWholeSeconds = 2'000'000'000;
}  // namespace

TFileStamp StampOf(const TFileInfo& info) {
    return TFileStamp{info.Device, info.Index, info.Size, info.ModifiedNs, info.ChangedNs};
}

bool StampIsRacy(const TFileInfo& info) {
    constexpr std::int64_t second = 1'000'000'000;
    const bool wholeSeconds = info.ModifiedNs % second == 0 && info.ChangedNs % second == 0;
    const std::int64_t window = wholeSeconds ? RacyNanosecondsWholeSeconds : RacyNanoseconds;
    return Clock().WallNs() - std::max(info.ModifiedNs, info.ChangedNs) < window;
}
