#pragma once
// Calls a kernel exported with HWY_EXPORT at the tier in use (UCpuTier.h).
// Only for the kernel families' own dispatching units, after they include
// hwy/highway.h. Highway would choose the best target by itself on the first
// call; asking UCpuTier first makes it honour VELMORA_CPU. Once chosen, the
// check is one load of the chosen target, which the dispatch makes anyway.
#include "engine/UCpuTier.h"

#define VELMORA_DISPATCH(FUNC)                                                                  \
    ((hwy::GetChosenTarget().IsInitialized() ? void() : ChooseCpuTier()), HWY_DYNAMIC_DISPATCH(FUNC))
