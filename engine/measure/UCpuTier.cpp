#include "engine/measure/UCpuTier.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "hwy/highway.h"
#include "hwy/targets.h"

namespace {
// Highway's targets by tier. Everything not named for a wider tier is the
// baseline: EMU128/SCALAR, SSSE3, SSE4 on x86-64; every Arm target.
constexpr std::int64_t Avx512Targets = HWY_AVX3 | HWY_AVX3_DL;
constexpr std::int64_t Avx2Targets = HWY_AVX2;

std::int64_t Above(TCpuTier tier) {
    switch (tier) {
    case TCpuTier::Baseline: return Avx2Targets | Avx512Targets;
    case TCpuTier::Avx2: return Avx512Targets;
    case TCpuTier::Avx512: break;
    }
    return 0;
}

struct TChoice {
    std::int64_t Targets = 0;  // what the processor runs, among what this build compiled
    std::vector<TCpuTier> Tiers;
    TCpuTier Current = TCpuTier::Baseline;
};

TChoice& State() {
    static TChoice state;
    return state;
}

std::once_flag chosenOnce;

// The best of `supported` (lowest first) that is not above `wanted`.
TCpuTier AtMost(TCpuTier wanted, const std::vector<TCpuTier>& supported) {
    TCpuTier best = TCpuTier::Baseline;
    for (TCpuTier t : supported)
        if (t <= wanted) best = t;
    return best;
}

void Apply(TCpuTier tier) {
    TChoice& s = State();
    s.Current = tier;
    // The static target (always compiled, always run) stays in the set.
    hwy::GetChosenTarget().Update((s.Targets & ~Above(tier)) | HWY_STATIC_TARGET);
    // Published after Highway's choice, which the kernel pointers kept per
    // tier (UKernelDispatch.h) are read from.
    CpuTierInUse.store(static_cast<int>(tier), std::memory_order_release);
}

void Choose() {
    TChoice& s = State();
    // The one processor detection of the program.
    s.Targets = hwy::SupportedTargets() & HWY_TARGETS;
    s.Tiers = {TCpuTier::Baseline};
    if (s.Targets & Avx2Targets) s.Tiers.push_back(TCpuTier::Avx2);
    if (s.Targets & Avx512Targets) s.Tiers.push_back(TCpuTier::Avx512);
    std::string warning;
    const TCpuTier tier = TierFromSetting(std::getenv("VELMORA_CPU"), s.Tiers, warning);
    if (!warning.empty()) std::fprintf(stderr, "velmora: %s\n", warning.c_str());
    Apply(tier);
}
}  // namespace

// Constant-initialised: no start-up code.
std::atomic<int> CpuTierInUse{-1};

TCpuTier TierFromSetting(const char* setting, const std::vector<TCpuTier>& supported, std::string& warning) {
    warning.clear();
    const TCpuTier best = supported.back();
    if (!setting || !*setting) return best;
    for (TCpuTier t : {TCpuTier::Baseline, TCpuTier::Avx2, TCpuTier::Avx512}) {
        if (std::strcmp(setting, CpuTierName(t)) != 0) continue;
        const TCpuTier tier = AtMost(t, supported);
        if (tier != t)
            warning = std::string("VELMORA_CPU=") + setting + ": this processor or build has no " + setting +
                      "; using " + CpuTierName(tier);
        return tier;
    }
    warning = std::string("VELMORA_CPU=") + setting + " is not baseline, avx2 or avx512; ignored";
    return best;
}

const char* CpuTierName(TCpuTier tier) {
    switch (tier) {
    case TCpuTier::Baseline: return "baseline";
    case TCpuTier::Avx2: return "avx2";
    case TCpuTier::Avx512: return "avx512";
    }
    return "?";
}

void ChooseCpuTier() { std::call_once(chosenOnce, Choose); }

const std::vector<TCpuTier>& SupportedCpuTiers() {
    ChooseCpuTier();
    return State().Tiers;
}

TCpuTier CurrentCpuTier() {
    const int tier = CpuTierInUse.load(std::memory_order_acquire);
    if (tier >= 0) [[likely]]
        return static_cast<TCpuTier>(tier);
    ChooseCpuTier();
    return State().Current;
}

TCpuTier UseCpuTier(TCpuTier tier) {
    ChooseCpuTier();
    Apply(AtMost(tier, State().Tiers));
    return State().Current;
}

const char* CpuTargetName() {
    ChooseCpuTier();
    const std::int64_t targets = (State().Targets & ~Above(State().Current)) | HWY_STATIC_TARGET;
    return hwy::TargetName(targets & -targets);
}
