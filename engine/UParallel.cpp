/*
 * Spreads a loop over [0, count) across threads started per call: ParallelRanges gives each part
 * one fixed contiguous range, while ParallelChunks lets its threads pull fixed-size chunks from a
 * shared counter. Both run part 0 on the caller, join every thread, then rethrow the first caught
 * exception.
 */
#include "engine/UParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

std::size_t WorkerCount() {
    // hardware_concurrency may report 0, so the count is clamped to at least 1.
    static const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return count;
}

namespace {
// Runs body(p) for p in [0, parts), p > 0 on new threads; rethrows the
// first exception.
void RunParts(std::size_t parts, const std::function<void(std::size_t)>& body) {
    std::exception_ptr failure;
    std::mutex lock;
    const auto guarded = [&](std::size_t p) {
        try {
            body(p);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t p = 1; p < parts; ++p) {
        try {
            threads.emplace_back(guarded, p);
        } catch (...) {
            // No thread to be had: do that part here.
            guarded(p);
        }
    }
    guarded(0);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}
}  // namespace

void ParallelRanges(std::size_t count, std::size_t parts,
                    const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    // There are never more parts than items, and with count 0 a single part gets the empty range.
    parts = std::max<std::size_t>(1, std::min(parts, count));
    // For count 10 and parts 3 this gives [0, 3), [3, 6) and [6, 10).
    RunParts(parts, [&](std::size_t p) { work(p, count * p / parts, count * (p + 1) / parts); });
}

void ParallelChunks(std::size_t count, std::size_t chunk,
                    const std::function<void(std::size_t, std::size_t)>& work) {
    chunk = std::max<std::size_t>(1, chunk);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::atomic<std::size_t> next{0};
    RunParts(std::min(WorkerCount(), std::max<std::size_t>(1, chunks)), [&](std::size_t) {
        for (;;) {
            // fetch_add hands each chunk index to exactly one thread.
            const std::size_t c = next.fetch_add(1);
            if (c >= chunks) return;
            work(c * chunk, std::min(count, (c + 1) * chunk));
        }
    });
}
