#pragma once
// A fixture whose tests run once for each processor tier this machine runs
// (UCpuTier.h), with that tier in use for the test. Instantiate a suite with
// VELMORA_ON_EVERY_CPU_TIER(Suite); its tests are named Tier/Suite.Test/avx2.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/measure/UCpuTier.h"

class TCpuTierTest : public ::testing::TestWithParam<TCpuTier> {
protected:
    void SetUp() override {
        Was = CurrentCpuTier();
        UseCpuTier(GetParam());
    }
    void TearDown() override { UseCpuTier(Was); }

private:
    TCpuTier Was = TCpuTier::Baseline;
};

inline void PrintTo(TCpuTier tier, std::ostream* os) { *os << CpuTierName(tier); }

inline std::string CpuTierParamName(const ::testing::TestParamInfo<TCpuTier>& info) {
    return CpuTierName(info.param);
}

#define VELMORA_ON_EVERY_CPU_TIER(Suite) \
    INSTANTIATE_TEST_SUITE_P(Tier, Suite, ::testing::ValuesIn(SupportedCpuTiers()), CpuTierParamName)
