#pragma once
// Large growable arrays of plain values on page memory
// (platform/PageMemory.h): the engine's big buffers grow without copying
// or touching their pages again, and are kept from one reply to the next.
//
// Under AddressSanitizer the part of an array beyond its size is poisoned,
// so a read or write past the end is reported like one past a heap block.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/AddressSanitizer.h"

#include "platform/PageMemory.h"

// A vector of trivially copyable values on TPageMemory. New elements are
// not initialized (except by Resize with a value).
template <class T>
class TPageArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T* Data() { return static_cast<T*>(Memory.Data()); }
    const T* Data() const { return static_cast<const T*>(Memory.Data()); }
    std::size_t Size() const { return Count; }
    std::size_t Capacity() const { return Memory.Capacity() / sizeof(T); }
    bool Empty() const { return Count == 0; }
    T& operator[](std::size_t i) { return Data()[i]; }
    const T& operator[](std::size_t i) const { return Data()[i]; }
    T& Back() { return Data()[Count - 1]; }

    void Reserve(std::size_t n) {
        if (n > Memory.Capacity() / sizeof(T)) {
            Memory.Reserve(Grown(n) * sizeof(T));
            ASAN_POISON_MEMORY_REGION(Data() + Count, Memory.Capacity() - Count * sizeof(T));
        }
    }
    void PushBack(const T& v) {
        if (Count == Memory.Capacity() / sizeof(T)) Reserve(Count + 1);
        SetSize(Count + 1);
        Data()[Count - 1] = v;
    }
    // New elements are left as the memory holds them.
    void ResizeUninitialized(std::size_t n) {
        Reserve(n);
        SetSize(n);
    }
    void Resize(std::size_t n, const T& value) {
        Reserve(n);
        const std::size_t from = Count;
        SetSize(n);
        for (std::size_t i = from; i < n; ++i) Data()[i] = value;
    }
    void Append(const T* values, std::size_t n) {
        Reserve(Count + n);
        const std::size_t from = Count;
        SetSize(Count + n);
        if (n > 0) std::memcpy(Data() + from, values, n * sizeof(T));
    }
    void Clear() { SetSize(0); }
    // Clears and hands the memory back when it is far larger than needed.
    void ClearAndTrim(std::size_t keep) {
        SetSize(0);
        if (Memory.Capacity() > 4 * keep * sizeof(T) + (std::size_t{4} << 20)) Memory.Release();
    }

private:
    // Count = n (within the capacity), the poisoning following it.
    void SetSize(std::size_t n) {
        if (n > Count) ASAN_UNPOISON_MEMORY_REGION(Data() + Count, (n - Count) * sizeof(T));
        else if (n < Count) ASAN_POISON_MEMORY_REGION(Data() + n, (Count - n) * sizeof(T));
        Count = n;
    }

    // Doubling: few remaps; the room not yet written costs no memory.
    static std::size_t Grown(std::size_t n) { return 2 * n + 1024; }
    TPageMemory Memory;
    std::size_t Count = 0;
};
