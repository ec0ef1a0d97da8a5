#pragma once
// Which processor tier the vector kernels run at. The processor is detected
// here and nowhere else, once; every kernel family dispatches through
// VELMORA_DISPATCH (UKernelDispatch.h), which asks for the choice before
// the first kernel runs, so no code built for a wider processor can run
// before the check.
//
// The tier in use is the best the processor and the build have, unless the
// environment variable VELMORA_CPU names another (baseline, avx2, avx512):
// a tier the processor lacks gives the best one below it, with one line on
// standard error; an unknown value is named there and ignored.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

enum class TCpuTier {
    Baseline,  // what every processor of the architecture runs (x86-64: up to SSE4; Arm: NEON or SVE)
    Avx2,
    Avx512,
};
constexpr std::size_t CpuTierCount = 3;

const char* CpuTierName(TCpuTier tier);

// The tiers this processor and this build run, lowest first (Baseline always).
const std::vector<TCpuTier>& SupportedCpuTiers();

// The tier in use; the first call makes the choice described above.
TCpuTier CurrentCpuTier();

// The tier in use as a number, -1 until the choice is made: the one load
// VELMORA_DISPATCH makes on each kernel call (everything else asks
// CurrentCpuTier). Set only here, after Highway's choice of target.
extern std::atomic<int> CpuTierInUse;

// Runs the kernels at `tier`, or the best supported tier below it, from now
// on (tests and the benchmark compare tiers in one process). Returns the
// tier now in use. Not while kernels run on other threads.
TCpuTier UseCpuTier(TCpuTier tier);

// The name of the best instruction set the kernels use now ("AVX3_DL", "AVX2",
// "SSE4", "EMU128", "NEON", ...), for messages.
const char* CpuTargetName();

// The tier a setting of VELMORA_CPU asks for, given the supported tiers
// (lowest first; never empty): null or empty gives the best; a tier not
// supported gives the best one below it; an unknown value gives the best.
// The last two set warning to the one line for standard error (else it is
// left empty).
TCpuTier TierFromSetting(const char* setting, const std::vector<TCpuTier>& supported, std::string& warning);

// Called by VELMORA_DISPATCH before the first kernel runs.
void ChooseCpuTier();
