/*
 * Owns a growable block of anonymous read-write pages: Reserve maps it on first need and later
 * enlarges it with mremap, never shrinking it; Release unmaps it, and moves hand the mapping over
 * so only one owner unmaps it.
 */
#include "engine/UPageBuffer.h"

#include <sys/mman.h>
#include <utility>

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void AdviseHuge(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes >= HugePage) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
}  // namespace

TPageMemory::~TPageMemory() { Release(); }

TPageMemory::TPageMemory(TPageMemory&& other) noexcept
    : Base(std::exchange(other.Base, nullptr)), Bytes(std::exchange(other.Bytes, 0)) {}

TPageMemory& TPageMemory::operator=(TPageMemory&& other) noexcept {
    if (this != &other) {
        Release();
        Base = std::exchange(other.Base, nullptr);
        Bytes = std::exchange(other.Bytes, 0);
    }
    return *this;
}

void TPageMemory::Release() {
    if (Base) ::munmap(Base, Bytes);
    Base = nullptr;
    Bytes = 0;
}

void TPageMemory::Reserve(std::size_t bytes) {
    if (bytes <= Bytes) return;
    // Requests of 2 MiB or more round up to whole 2 MiB pages and smaller ones to 4096 bytes, so 3
    // MiB becomes 4 MiB and 5000 bytes becomes 8192.
    const std::size_t size = RoundUp(bytes, bytes >= HugePage ? HugePage : SmallPage);
    void* p;
    // The block may move here, which leaves any older pointer into it stale.
    if (Base) {
        // Remapping moves the pages themselves: nothing is copied or touched.
        p = ::mremap(Base, Bytes, size, MREMAP_MAYMOVE);
    } else {
        p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (p == MAP_FAILED) throw std::bad_alloc();
    AdviseHuge(p, size);
    Base = p;
    Bytes = size;
}
