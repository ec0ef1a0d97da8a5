#pragma once
// Work split over the processor's cores (at most a few threads, started
// per call: the engine's parallel steps each take milliseconds or more).
#include <cstddef>
#include <functional>

// Number of threads ParallelChunks uses (at least 1): the cores, up to 8.
std::size_t WorkerCount();

// Calls work(part, begin, end) for `parts` contiguous ranges that cover
// [0, count) in order, part p on its own thread (part 0 on the caller's).
// The first exception thrown by any part is rethrown here after all parts
// have ended.
void ParallelRanges(std::size_t count, std::size_t parts,
                    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work);

// Calls work(begin, end) for chunks of [0, count) of at most `chunk`
// items, handed out to WorkerCount() threads as they come free.
void ParallelChunks(std::size_t count, std::size_t chunk,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);
