// The choice of processor tier: what VELMORA_CPU asks for against what the
// processor runs, and switching tiers in one process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/measure/UCpuTier.h"

namespace {
using T = TCpuTier;

// One row of the table: the VELMORA_CPU value (null for unset), the tiers the processor reports,
// the tier expected and the warning expected.
struct TSettingCase {
    const char* Setting;
    std::vector<T> Supported;
    T Expected;
    std::string Warning;  // empty: none
};
}  // namespace

TEST(CpuTier, SettingGivesTheTierOrTheBestBelowIt) {
    const std::vector<T> all = {T::Baseline, T::Avx2, T::Avx512}, noAvx512 = {T::Baseline, T::Avx2},
                         baseline = {T::Baseline};
    // An unset or empty setting takes the best supported tier. A known name the processor lacks
    // falls to the highest tier below it, with a warning naming both. Names match exactly, so
    // "AVX2" and "avx2 " are ignored, and the best tier is kept.
    const std::vector<TSettingCase> cases = {
        {nullptr, all, T::Avx512, ""},
        {"", noAvx512, T::Avx2, ""},
        {"baseline", all, T::Baseline, ""},
        {"avx2", all, T::Avx2, ""},
        {"avx512", all, T::Avx512, ""},
        {"avx512", noAvx512, T::Avx2, "VELMORA_CPU=avx512: this processor or build has no avx512; using avx2"},
        {"avx2", baseline, T::Baseline, "VELMORA_CPU=avx2: this processor or build has no avx2; using baseline"},
        {"avx512", baseline, T::Baseline, "VELMORA_CPU=avx512: this processor or build has no avx512; using baseline"},
        {"AVX2", all, T::Avx512, "VELMORA_CPU=AVX2 is not baseline, avx2 or avx512; ignored"},
        {"sse2", noAvx512, T::Avx2, "VELMORA_CPU=sse2 is not baseline, avx2 or avx512; ignored"},
        {"avx2 ", all, T::Avx512, "VELMORA_CPU=avx2  is not baseline, avx2 or avx512; ignored"},
    };
    for (const TSettingCase& c : cases) {
        // The warning is filled beforehand, so each case proves that TierFromSetting overwrites
        // it, down to empty.
        std::string warning = "left over";
        EXPECT_EQ(TierFromSetting(c.Setting, c.Supported, warning), c.Expected) << (c.Setting ? c.Setting : "(unset)");
        EXPECT_EQ(warning, c.Warning) << (c.Setting ? c.Setting : "(unset)");
    }
}

TEST(CpuTier, SwitchingGivesEachSupportedTierAndFallsBackBelow) {
    const std::vector<T>& supported = SupportedCpuTiers();
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(supported.front(), T::Baseline);
    // The tier in force is saved and restored at the end, so later tests run on it.
    const T was = CurrentCpuTier();
    for (T tier : supported) {
        EXPECT_EQ(UseCpuTier(tier), tier);
        EXPECT_EQ(CurrentCpuTier(), tier);
        EXPECT_NE(std::string(CpuTargetName()), "");
    }
    // A tier the machine lacks gives the best one it has below it.
    if (supported.back() != T::Avx512) {
        // With {Baseline, Avx2} supported, asking for Avx512 gives Avx2.
        EXPECT_EQ(UseCpuTier(T::Avx512), supported.back());
    }
    UseCpuTier(was);
}
