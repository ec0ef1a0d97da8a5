// Page memory from both sources: the system's page mappings and the heap
// that stands in for them where a build has none. Each case runs on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/PageMemory.h"

namespace {
class PageMemoryTest : public ::testing::TestWithParam<TPageSource> {};

std::string SourceName(const ::testing::TestParamInfo<TPageSource>& info) {
    return info.param == TPageSource::System ? "System" : "Heap";
}

INSTANTIATE_TEST_SUITE_P(BothSources, PageMemoryTest, ::testing::Values(TPageSource::System, TPageSource::Heap),
                         SourceName);

bool AllZero(const void* p, std::size_t from, std::size_t to) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

// Writes a pattern that tells every 8-byte word apart.
void Fill(void* p, std::size_t bytes, std::uint64_t seed) {
    auto* w = static_cast<std::uint64_t*>(p);
    for (std::size_t i = 0; i < bytes / 8; ++i) w[i] = seed * 0x9E3779B97F4A7C15ULL + i;
}

bool Holds(const void* p, std::size_t bytes, std::uint64_t seed) {
    const auto* w = static_cast<const std::uint64_t*>(p);
    for (std::size_t i = 0; i < bytes / 8; ++i)
        if (w[i] != seed * 0x9E3779B97F4A7C15ULL + i) return false;
    return true;
}

TEST_P(PageMemoryTest, TheSourceAskedForIsTheOneUsed) {
    const TPageMemory m(GetParam());
    const bool system = GetParam() == TPageSource::System && TPageMemory::SystemPagesBuiltIn();
    EXPECT_EQ(m.Source(), system ? TPageSource::System : TPageSource::Heap);
    EXPECT_EQ(m.Data(), nullptr);
    EXPECT_EQ(m.Capacity(), 0u);
}

// Each growth crosses a boundary of the mapped form: small pages, the huge
// page threshold (1 MB), more huge pages.
TEST_P(PageMemoryTest, GrowthKeepsTheContentsAndFreshBytesReadZero) {
    TPageMemory m(GetParam());
    const std::size_t steps[] = {1, 4095, 4097, 100'000, (std::size_t{1} << 20) - 1, std::size_t{1} << 20,
                                 (std::size_t{5} << 20) + 3, std::size_t{9} << 20};
    std::size_t filled = 0;
    for (const std::size_t want : steps) {
        SCOPED_TRACE(want);
        m.Reserve(want);
        ASSERT_NE(m.Data(), nullptr);
        EXPECT_GE(m.Capacity(), want);
        EXPECT_EQ(m.Capacity() % 4096, 0u);
        EXPECT_TRUE(Holds(m.Data(), filled, 7));
        EXPECT_TRUE(AllZero(m.Data(), filled / 8 * 8, m.Capacity()));
        filled = want / 8 * 8;
        Fill(m.Data(), filled, 7);
    }
}

TEST_P(PageMemoryTest, ASmallerReserveChangesNothing) {
    TPageMemory m(GetParam());
    m.Reserve(3 << 20);
    Fill(m.Data(), 3 << 20, 3);
    void* const data = m.Data();
    const std::size_t capacity = m.Capacity();
    m.Reserve(10);
    m.Reserve(capacity);
    EXPECT_EQ(m.Data(), data);
    EXPECT_EQ(m.Capacity(), capacity);
    EXPECT_TRUE(Holds(m.Data(), 3 << 20, 3));
}

TEST_P(PageMemoryTest, ReleasedMemoryCanBeReservedAgain) {
    TPageMemory m(GetParam());
    for (const std::size_t want : {std::size_t{5000}, std::size_t{3} << 20}) {
        m.Reserve(want);
        Fill(m.Data(), want, 1);
        m.Release();
        EXPECT_EQ(m.Data(), nullptr);
        EXPECT_EQ(m.Capacity(), 0u);
        m.Release();  // twice is harmless
        m.Reserve(want);
        EXPECT_TRUE(AllZero(m.Data(), 0, m.Capacity()));
    }
}

TEST_P(PageMemoryTest, AMoveHandsOverTheBlockAndItsSource) {
    TPageMemory a(GetParam());
    a.Reserve(2 << 20);
    Fill(a.Data(), 2 << 20, 5);
    TPageMemory b(std::move(a));
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_TRUE(Holds(b.Data(), 2 << 20, 5));
    EXPECT_EQ(b.Source(), a.Source());

    // Onto a block of the other source: its own block goes, the moved one
    // is freed the way it was taken (the sanitizer build checks that).
    TPageMemory c(GetParam() == TPageSource::System ? TPageSource::Heap : TPageSource::System);
    c.Reserve(8192);
    c = std::move(b);
    EXPECT_TRUE(Holds(c.Data(), 2 << 20, 5));
    EXPECT_EQ(c.Source(), a.Source());
    c.Reserve(6 << 20);
    EXPECT_TRUE(Holds(c.Data(), 2 << 20, 5));
}

TEST(PageMemory, TheDefaultIsTheSystemsPagesWhereBuiltIn) {
    const TPageMemory m;
    EXPECT_EQ(m.Source(), TPageMemory::SystemPagesBuiltIn() ? TPageSource::System : TPageSource::Heap);
}
}  // namespace
