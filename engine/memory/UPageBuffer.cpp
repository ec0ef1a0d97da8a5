#include "engine/memory/UPageBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <sanitizer/asan_interface.h>
#include <utility>

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A fresh zero-filled mapping of `size` bytes (a multiple of the huge page
// size) starting on a huge page boundary, so that all of it can be backed
// by huge pages.
void* MapAligned(std::size_t size) {
    const std::size_t span = size + HugePage;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    const std::size_t head = aligned - start, tail = span - head - size;
    if (head) ::munmap(p, head);
    if (tail) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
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
    // A later mapping at these addresses must not find them poisoned.
    if (Base) ASAN_UNPOISON_MEMORY_REGION(Base, Bytes);
    if (Base) ::munmap(Base, Bytes);
    Base = nullptr;
    Bytes = 0;
}

void TPageMemory::Reserve(std::size_t bytes) {
    if (bytes <= Bytes) return;
    // The pages move: the owner poisons the new range again as it needs
    // (poisoning stays with the addresses, not with the pages).
    if (Base) ASAN_UNPOISON_MEMORY_REGION(Base, Bytes);
    if (bytes < HugePage / 2) {
        // Small: plain pages, grown by remapping.
        const std::size_t size = RoundUp(bytes, SmallPage);
        void* p = Base ? ::mremap(Base, Bytes, size, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        Base = p;
        Bytes = size;
        return;
    }
    // Large: huge-page aligned; the pages already there are moved, not
    // copied (and not touched again).
    const std::size_t size = RoundUp(bytes, HugePage);
    void* p = MapAligned(size);
    if (Base) {
        if (::mremap(Base, Bytes, Bytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            ::munmap(p, size);
            throw std::bad_alloc();
        }
    }
    Base = p;
    Bytes = size;
}
