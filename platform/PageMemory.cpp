#include "platform/PageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/AddressSanitizer.h"

// The build says whether the system's page mappings are used
// (platform/CMakeLists.txt); without a word, the heap serves.
#ifndef VELMORA_SYSTEM_PAGES
#define VELMORA_SYSTEM_PAGES 0
#endif
#if VELMORA_SYSTEM_PAGES
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Heap blocks: grown by realloc, the new part cleared so that it reads as
// zero like a fresh mapping.
void* HeapGrow(void* base, std::size_t bytes, std::size_t size) {
    void* p = std::realloc(base, size);
    if (!p) throw std::bad_alloc();
    std::memset(static_cast<char*>(p) + bytes, 0, size - bytes);
    return p;
}

#if VELMORA_SYSTEM_PAGES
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

// Mapped blocks: small ones on plain pages grown by remapping; large ones
// huge-page aligned, the pages already there moved, not copied (and not
// touched again).
void* MapGrow(void* base, std::size_t bytes, std::size_t want, std::size_t& size) {
    if (want < HugePage / 2) {
        size = RoundUp(want, SmallPage);
        void* p = base ? ::mremap(base, bytes, size, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    size = RoundUp(want, HugePage);
    void* p = MapAligned(size);
    if (base && ::mremap(base, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
        ::munmap(p, size);
        throw std::bad_alloc();
    }
    return p;
}
#endif
}  // namespace

bool TPageMemory::SystemPagesBuiltIn() { return VELMORA_SYSTEM_PAGES != 0; }

TPageSource TPageMemory::DefaultSource() { return SystemPagesBuiltIn() ? TPageSource::System : TPageSource::Heap; }

TPageMemory::TPageMemory(TPageSource source) : From(SystemPagesBuiltIn() ? source : TPageSource::Heap) {}

TPageMemory::~TPageMemory() { Release(); }

TPageMemory::TPageMemory(TPageMemory&& other) noexcept
    : Base(std::exchange(other.Base, nullptr)), Bytes(std::exchange(other.Bytes, 0)), From(other.From) {}

TPageMemory& TPageMemory::operator=(TPageMemory&& other) noexcept {
    if (this != &other) {
        Release();
        Base = std::exchange(other.Base, nullptr);
        Bytes = std::exchange(other.Bytes, 0);
        From = other.From;
    }
    return *this;
}

void TPageMemory::Release() {
    if (!Base) return;
    // A later block at these addresses must not find them poisoned.
    ASAN_UNPOISON_MEMORY_REGION(Base, Bytes);
#if VELMORA_SYSTEM_PAGES
    if (From == TPageSource::System) ::munmap(Base, Bytes);
    else
#endif
        std::free(Base);
    Base = nullptr;
    Bytes = 0;
}

void TPageMemory::Reserve(std::size_t bytes) {
    if (bytes <= Bytes) return;
    // The block may move: the owner poisons the new range again as it
    // needs (poisoning stays with the addresses, not with the memory).
    if (Base) ASAN_UNPOISON_MEMORY_REGION(Base, Bytes);
    std::size_t size = RoundUp(bytes, SmallPage);
#if VELMORA_SYSTEM_PAGES
    if (From == TPageSource::System) {
        Base = MapGrow(Base, Bytes, bytes, size);
        Bytes = size;
        return;
    }
#endif
    Base = HeapGrow(Base, Bytes, size);
    Bytes = size;
}
