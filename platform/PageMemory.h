#pragma once
// Large blocks of memory for growable arrays of plain values.
//
// Fresh memory is expensive to touch the first time (about 2.5 ms per MB
// on the machines the program runs on, far more than reading a file from the
// page cache), so where the system offers page mappings the blocks come
// straight from them: large ones ask for huge pages (one fault per 2 MB)
// and grow by moving their pages (no copy, no second touch). Where it does
// not, or when asked for, they come from the heap and grow by copying.
//
// Either way: Capacity() is a multiple of 4096 bytes, bytes never written
// read as zero, and a growth keeps the contents.
#include <cstddef>

enum class TPageSource {
    System,  // the system's page mappings (the heap where this build has none)
    Heap,    // the heap: the form used where page mappings are missing
};

class TPageMemory {
public:
    TPageMemory() = default;
    explicit TPageMemory(TPageSource source);
    ~TPageMemory();
    TPageMemory(const TPageMemory&) = delete;
    TPageMemory& operator=(const TPageMemory&) = delete;
    TPageMemory(TPageMemory&& other) noexcept;
    TPageMemory& operator=(TPageMemory&& other) noexcept;

    // Whether this build maps pages itself (TPageSource::System means the
    // system's mappings), or always takes the heap.
    static bool SystemPagesBuiltIn();

    void* Data() const { return Base; }
    std::size_t Capacity() const { return Bytes; }
    // Where the blocks come from (Heap when System was asked of a build
    // without page mappings).
    TPageSource Source() const { return From; }
    // Makes room for at least bytes, keeping the contents; throws
    // std::bad_alloc when the system refuses. The block may move.
    void Reserve(std::size_t bytes);
    // Gives the memory back.
    void Release();

private:
    void* Base = nullptr;
    std::size_t Bytes = 0;
    TPageSource From = DefaultSource();
    static TPageSource DefaultSource();
};
