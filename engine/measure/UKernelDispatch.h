#pragma once
// Calls a kernel exported with HWY_EXPORT at the tier in use (UCpuTier.h).
// Only for the kernel families' own dispatching units, after they include
// hwy/highway.h, and only outside the per-target namespace (the HWY_ONCE
// part), so that it is compiled for the baseline.
//
// Highway would choose the best target by itself on the first call; asking
// UCpuTier first makes it honour VELMORA_CPU. The tier's pointer is taken
// from Highway's table once and kept per tier, so a call costs one load of
// the tier and one of the pointer, and a change of tier (UseCpuTier) takes
// effect at the next call. The kept pointers are relaxed atomics without a
// constructor to run: constant-initialised, no start-up code.
#include <atomic>
#include <cstddef>

#include "engine/measure/UCpuTier.h"

#define VELMORA_DISPATCH(FUNC)                                                               \
    ([]() {                                                                                  \
        using TKernel = decltype(&HWY_DYNAMIC_DISPATCH(FUNC));                               \
        static std::atomic<TKernel> byTier[CpuTierCount];                                    \
        int tierInUse = CpuTierInUse.load(std::memory_order_acquire);                        \
        if (tierInUse < 0) [[unlikely]]                                                      \
            tierInUse = static_cast<int>(CurrentCpuTier());                                  \
        const auto tier = static_cast<std::size_t>(tierInUse);                               \
        TKernel kernel = byTier[tier].load(std::memory_order_relaxed);                       \
        if (!kernel) [[unlikely]] {                                                          \
            kernel = &HWY_DYNAMIC_DISPATCH(FUNC);                                            \
            byTier[tier].store(kernel, std::memory_order_relaxed);                           \
        }                                                                                    \
        return kernel;                                                                       \
    }())

// Around the includes of hand-written AVX-512 kernels: GCC 12 takes the
// lanes its own intrinsics leave undefined on purpose (_mm512_undefined_*,
// in shifts, permutes, casts and reductions) for uninitialized reads.
#if defined(__GNUC__) && !defined(__clang__)
#define VELMORA_AVX512_INTRINSICS_BEGIN                                 \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") \
        _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define VELMORA_AVX512_INTRINSICS_END _Pragma("GCC diagnostic pop")
#else
#define VELMORA_AVX512_INTRINSICS_BEGIN
#define VELMORA_AVX512_INTRINSICS_END
#endif
